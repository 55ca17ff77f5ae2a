// "План контактов": the main window's plan list limited to the tasks its grid shows,
// the phones of each task's counterparty and the two dates of the period.
#include "Tfrm_ReportPlanDay.h"
#include "CardDialogSupport.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "report/Report.h"
#include "ui_Tfrm_ReportPlanDay.h"

Tfrm_ReportPlanDay* frm_ReportPlanDay = nullptr;

Tfrm_ReportPlanDay::Tfrm_ReportPlanDay(QWidget* Owner)
    : TReportViewer(Owner), ui(std::make_unique<Ui::Tfrm_ReportPlanDay>())
{
    ui->setupUi(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    SetUpViewer(ui->frxPreview1, ui->ToolButtonPrint, ui->ToolButtonDesign, ui->ToolButtonSave,
                {report::ExportFormat::Xlsx, report::ExportFormat::Rtf, report::ExportFormat::Text,
                 report::ExportFormat::Pdf, report::ExportFormat::Jpeg});
    // exports need the export right here as well
    ApplyExportRight(ui->ToolButtonSave);

    if (auto* main = dynamic_cast<QObject*>(MainWindowLink))
        ADOQuery_plan = qobject_cast<ado::DataSet*>(FindComponent(main, QStringLiteral("ADOQuery_plan")));
    ADOQuery_LIST_TELIPHONES = NewCardQuery(this, "ADOQuery_LIST_TELIPHONES", QStringLiteral(
        "SELECT t.id_company, t.telephone, t.fax, t.ID_TELPHONE, t.ID_CONTACT_MAN, c.CONTACT_MAN_NAME\n"
        "FROM LIST_TELEPHONES t\n"
        " LEFT JOIN LIST_CONTACT_MAN c ON c.ID_CONTACT_MAN = t.ID_CONTACT_MAN\n"
        "WHERE t.id_company = :id_company\n"
        "ORDER BY t.ID_TELPHONE"));
    // the opener gives the text (a select of the two dates) before opening it
    ADOQuery_DATES = NewCardQuery(this, "ADOQuery_DATES", QString());

    report::Report* r = frxReport1;
    report::DataLink* plan = r->addDataSet(QStringLiteral("frxDBDataset1"), ADOQuery_plan, QStringLiteral("План контактов"));
    plan->setFilter([this](const ado::DataSet& DataSet, int Row) {
        const int key = DataSet.fieldIndex(QStringLiteral("ID_CONTACT"));
        return key < 0 || PrintsTask(DataSet.value(Row, key).toInt());
    });
    r->addDataSet(QStringLiteral("frxDBDataset_TELEPHONES"), ADOQuery_LIST_TELIPHONES,
                  QStringLiteral("Телефоны контрагента задачи"))
        ->setMaster(ADOQuery_plan);
    r->addDataSet(QStringLiteral("frxDBDataset_DATES"), ADOQuery_DATES, QStringLiteral("Период плана"));
}

Tfrm_ReportPlanDay::~Tfrm_ReportPlanDay()
{
    if (frm_ReportPlanDay == this)
        frm_ReportPlanDay = nullptr;
}

bool Tfrm_ReportPlanDay::PrintsTask(int TaskId) const
{
    if (!m_taskIdsRead) {
        // the tasks the plan grid showed when the print was asked for; none given: all
        m_taskIdsRead = true;
        const QVariant ids = frxReport1->property("TaskIds");
        m_allTasks = !ids.isValid();
        if (!m_allTasks)
            for (int id : ids.value<QList<int>>())
                m_taskIds.insert(id);
    }
    return m_allTasks || m_taskIds.contains(TaskId);
}
