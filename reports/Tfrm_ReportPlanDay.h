#pragma once
// "План контактов": the planned tasks of the main window's task page, with the phones
// of each task's counterparty, printed through a template and shown in the window's own
// preview. The task page's print command opens it and hands the ids of the tasks its
// grid shows as the report's property TaskIds.
#include "TReportViewer.h"
#include <QSet>
#include <memory>

namespace Ui { class Tfrm_ReportPlanDay; }
namespace ado { class DataSet; class Query; }

class Tfrm_ReportPlanDay : public TReportViewer {
    Q_OBJECT
public:
    explicit Tfrm_ReportPlanDay(QWidget* Owner = nullptr);
    ~Tfrm_ReportPlanDay() override;
    std::unique_ptr<Ui::Tfrm_ReportPlanDay> ui;

    ado::DataSet* ADOQuery_plan = nullptr;              // the main window's plan list
    ado::Query* ADOQuery_LIST_TELIPHONES = nullptr;     // phones of the plan row's counterparty
    ado::Query* ADOQuery_DATES = nullptr;               // DAT1, DAT2: the plan's period

    // whether the report prints the plan row with this task id
    bool PrintsTask(int TaskId) const;

private:
    mutable bool m_taskIdsRead = false;
    mutable bool m_allTasks = true;
    mutable QSet<int> m_taskIds;
};

extern Tfrm_ReportPlanDay* frm_ReportPlanDay;
