// The projects page's lists: the projects of the period with their parameters, the
// steps of those projects, what follows their opening (the final project state, the
// state lookups, the forgotten projects) and the switch between the page's tabs.
#include "ErrorText.h"
#include "MainWindowSql.h"
#include "PeriodDates.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "BarStaticItem.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include <QAction>
#include <QLabel>

namespace {

// Two buttons each assemble one SQL text from the period prelude, a main SELECT, the read filter
// of module 3 and the page's filter condition, then bind DAT1 and DAT2 and open the query.
// Whatever depends on the loaded rows hangs on the queries' AfterOpen handlers, so it also runs
// when other code opens them. For the projects list this means that the parameters query must have
// its text and values before the list is opened. BuildProjectLists wires these handlers and has to
// run before the first opening.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

// The parameters of the projects listed.
const QString ProjectPropertiesSql = QStringLiteral(
    "SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY\n"
    " INNER JOIN LIST_PROJECT_COMPANY ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
    "LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY)\n"
    " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)");

// It has no WHERE of its own: the AfterOpen handler of the projects list appends the read filter
// and ForgottenProjectsCondition. The LEFT JOIN keeps projects without a state in the count, while
// the INNER JOIN drops those without a company. COUNT(*) gives one row even when nothing matches,
// so C can be read without an emptiness check.
const QString ForgottenProjectsCountSql = QStringLiteral(
    "SELECT COUNT(*) AS C FROM LIST_PROJECT_COMPANY\n"
    " LEFT JOIN LIST_SPR_PRIZNAK_PROJECT ON (LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = "
    "LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT)\n"
    " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)");

// The percentage done of the step's project: its finished tasks and its finished steps
// without tasks, of all its tasks and steps without tasks (tasks in the recycle bin
// left out), in whole numbers.
const QString StepsProjectsSql = QStringLiteral(
    "SELECT LIST_STEPS_PROGECT_COMPANY.*, LIST_PROJECT_COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME,\n"
    " LIST_SPR_PROJECT.NAME_PROJECT, MANAGERS.MANAGER_NAME, LIST_PRIZNAK_STEP_PROGECT.color_status,\n"
    " ((SELECT count(*) FROM LIST_CONTACT_COMPANY t WHERE t.ID_LIST_PROJECT_COMPANY = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY AND t.ID_PRIZNAK_CONTACT = 2 AND isnull(t.TRASH,0) = 0)\n"
    "  + (SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY s LEFT JOIN LIST_PRIZNAK_STEP_PROGECT f ON "
    "(f.ID_LIST_PRIZNAK_STEP_PROGECT = s.ID_LIST_PRIZNAK_STEP_PROGECT) WHERE s.ID_LIST_PROJECT_COMPANY = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY AND isnull(f.FINAL,'False') = 'True' AND NOT EXISTS "
    "(SELECT 1 FROM LIST_CONTACT_COMPANY t WHERE t.ID_LIST_STEP_PROGECT_COMPANY = s.ID_LIST_STEP_PROGECT_COMPANY "
    "AND isnull(t.TRASH,0) = 0))) * 100\n"
    " / dbo.OneIfZero((SELECT count(*) FROM LIST_CONTACT_COMPANY t WHERE t.ID_LIST_PROJECT_COMPANY = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY AND isnull(t.TRASH,0) = 0)\n"
    "  + (SELECT count(*) FROM LIST_STEPS_PROGECT_COMPANY s WHERE s.ID_LIST_PROJECT_COMPANY = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY AND NOT EXISTS (SELECT 1 FROM LIST_CONTACT_COMPANY t "
    "WHERE t.ID_LIST_STEP_PROGECT_COMPANY = s.ID_LIST_STEP_PROGECT_COMPANY AND isnull(t.TRASH,0) = 0))) AS SUM_PR,\n"
    " MANAGERS_MARKER.COLOR_SCHLURER_MARKER, LIST_PROJECT_COMPANY.ID_MANAGER_VED,\n"
    " isnull(LIST_PROJECT_COMPANY.USE_N_PP,'False') AS USE_N_PP\n"
    "FROM LIST_STEPS_PROGECT_COMPANY\n"
    " INNER JOIN LIST_PROJECT_COMPANY ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY)\n"
    " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)\n"
    " LEFT JOIN LIST_SPR_PROJECT ON (LIST_SPR_PROJECT.ID_LIST_SPR_PROJECT = LIST_PROJECT_COMPANY.ID_LIST_SPR_PROJECT)\n"
    " LEFT JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_STEPS_PROGECT_COMPANY.ID_MANAGER)\n"
    " LEFT JOIN LIST_PRIZNAK_STEP_PROGECT ON (LIST_PRIZNAK_STEP_PROGECT.ID_LIST_PRIZNAK_STEP_PROGECT = "
    "LIST_STEPS_PROGECT_COMPANY.ID_LIST_PRIZNAK_STEP_PROGECT)\n"
    " LEFT JOIN MANAGERS MANAGERS_MARKER ON (MANAGERS_MARKER.ID_MANAGER = LIST_STEPS_PROGECT_COMPANY.ID_MANAGER_MARKER)");

const QString NoFinalProjectStateText = QStringLiteral(
    "ВНИМАНИЕ в справочнике [Статусы проeктов] не отмечен статус,  являющийся показателем завершения [проeкта]. "
    "Для исключения не корректного определения статусов, укажите в Вашем справочнике [Статусы проeктов] какой "
    "именно статус является показателем завершения. Закладка  [Справочники][Проeкты][Статусы проeктов].");

} // namespace

// The projects and steps queries must exist before this runs, since their handlers are assigned
// here. The count query is created here instead and is owned by the window. The lambdas read the
// window's members when they fire, not now, so the indicators need to exist only by the first
// scroll.
void Tfrm_MainWindow::BuildProjectLists()
{
    ADOQuery_count_old_project = new ado::Query(nullptr, this);
    ADOQuery_count_old_project->setObjectName(QStringLiteral("ADOQuery_count_old_project"));
    ADOQuery_select_project->AfterOpen = [this](ado::DataSet&) { ADOQuery_select_projectAfterOpen(); };
    ADOQuery_StepsProjects->AfterOpen = [this](ado::DataSet&) { ADOQuery_StepsProjectsAfterOpen(); };
    // a new row: the read-only indicator of the page (the steps grid shares it) is cleared
    ADOQuery_select_project->AfterScroll = [this](ado::DataSet&) { ResetReadOnlyIndicator(dxBarStatic3); };
    ADOQuery_StepsProjects->AfterScroll = [this](ado::DataSet&) { ResetReadOnlyIndicator(dxBarStatic3_1); };
    connect(ui->PageControl_progects, &QTabWidget::currentChanged, this, [this] { PageControl_progectsChange(); });
}

// The marker parameter is in the text only when the filter chosen uses it, so it is looked up with
// findParam and a missing one is simply skipped. Call this once the SQL text is complete, or the
// parameter will not be found.
void Tfrm_MainWindow::BindProjectFilter(ado::Query* Query)
{
    if (ado::Parameter* p = Query->parameters().findParam(ProjectMarkerUserParam))
        p->setValue(GetCurrentUserId());
}

void Tfrm_MainWindow::cxButtonShowProjectFromPeriodClick()
{
    if (!connected())
        return;
    // Both edits go through PreparePeriod before anything reads them; the dates are taken from
    // them further down.
    PreparePeriod(ui->DateEdit1_project, ui->DateEdit2_project);
    // One read filter and one page condition serve both queries, so the parameters loaded belong
    // to the same projects as the list shows.
    const QString filter = DataModule1->ReadFilterOf(3);
    const QString condition = BuildProjectFilter(ProjectListFilter);
    ADOQuery_select_project->close();
    ADOQuery_select_project->setSql(PeriodPreludeSql);
    ADOQuery_select_project->SQL() << LoadModuleMainSql(3, ADOQuery_select_project) << filter << condition;
    // This query only gets its text and values in this method. It is opened by
    // ADOQuery_select_projectAfterOpen, as a consequence of opening the projects list.
    ADOQuery_SELECT_PROPERTIES->close();
    ADOQuery_SELECT_PROPERTIES->setSql(PeriodPreludeSql);
    // ORDER BY 2 sorts by the second column of SELECT *, which is the second column of
    // LIST_PROPERTIES_PROGECT_COMPANY. Changing the select list or the column order of that table
    // changes the sorting.
    ADOQuery_SELECT_PROPERTIES->SQL() << ProjectPropertiesSql << filter << condition << QStringLiteral(" ORDER BY 2 ");
    // The hours come from the two shared time edits, so the bounds need not be whole days: 1 March
    // with 09:00 in cxTimeEdit1 starts the period at 09:00 that day.
    const QDateTime dat1(ui->DateEdit1_project->date(), ui->cxTimeEdit1->time());
    const QDateTime dat2(ui->DateEdit2_project->date(), ui->cxTimeEdit2->time());
    try {
        // Both queries are bound before the first is opened, because open() runs the AfterOpen
        // handler and that opens the parameters query at once. Binding it after the open would run
        // it without this period's values.
        for (ado::Query* q : {ADOQuery_select_project, ADOQuery_SELECT_PROPERTIES}) {
            q->paramByName(QStringLiteral("DAT1")).setValue(dat1);
            q->paramByName(QStringLiteral("DAT2")).setValue(dat2);
            BindProjectFilter(q);
        }
        ADOQuery_select_project->open();
        // Reached only when the query succeeded; after an error the filter panel stays in view
        // with its conditions and the label below keeps its old text.
        ui->Panel_filtr_project->hide();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
        return;
    }
    ui->Label_plan_pr->setText(
        QStringLiteral("Показаны этапы по проeктам, находящимся в закладке [Список проeктов]"));
}

// Runs after every opening of the projects list, whoever asked for it. The steps are independent
// of each other, and only the count of forgotten projects handles its own exceptions; an error in
// the earlier steps goes up to the code that opened the list.
void Tfrm_MainWindow::ADOQuery_select_projectAfterOpen()
{
    TDataModule1* dm = DataModule1;
    // the parameters follow the list when a page list built them (other openers of the
    // projects list give them no text)
    ADOQuery_SELECT_PROPERTIES->close();
    if (!ADOQuery_SELECT_PROPERTIES->SQL().text().trimmed().isEmpty()) {
        // A connection already assigned is kept; the data module's is a fallback for the first
        // opening.
        if (!ADOQuery_SELECT_PROPERTIES->connection())
            ADOQuery_SELECT_PROPERTIES->setConnection(dm->ADOConnection1);
        ADOQuery_SELECT_PROPERTIES->open();
    }

    // the state that closes a project
    ado::Query* final = dm->ADOQuery_SELECT_ID_STATUS_FINAL_PROCESS;
    final->close();
    final->open();
    // 0 stands for "no closing state marked" and triggers the warning. If several states are
    // marked, the first row returned is taken.
    dm->FinalProjectStateId =
        final->isEmpty() ? 0 : final->fieldByName(QStringLiteral("ID_PRIZNAK_PROJECT")).asInteger();
    final->close();
    if (dm->FinalProjectStateId == 0)
        dm->ShowInfoMessage(NoFinalProjectStateText);

    // Closing and opening again rereads the states, so a change made in the directory shows up
    // with the next opening of the list.
    dm->ADOQuery_SELECT_PRIZNAK_PROCESS->close();
    dm->ADOQuery_SELECT_PRIZNAK_PROCESS->open();

    // the forgotten projects: open, ending before the period, not in the recycle bin
    try {
        ado::Query* count = ADOQuery_count_old_project;
        count->close();
        count->setConnection(dm->ADOConnection1);
        count->setSql(ForgottenProjectsCountSql);
        count->SQL() << dm->ReadFilterOf(3) << ForgottenProjectsCondition;
        // The bound is midnight of the first day, whatever cxTimeEdit1 holds: a list starting on
        // 10 March at 09:00 counts forgotten projects against 10 March 00:00.
        count->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(ui->DateEdit1_project->date(), QTime(0, 0)));
        count->open();
        const int forgotten = count->fieldByName(QStringLiteral("C")).asInteger();
        // The box gives up its width as well as its visibility when the count is 0. If the count
        // fails, neither line runs and the box stays as the previous opening left it.
        ui->GroupBoxFogotenProject->setFixedWidth(forgotten > 0 ? 46 : 0);
        ui->GroupBoxFogotenProject->setVisible(forgotten > 0);
        count->close();
    } catch (const std::exception& e) {
        dm->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_MainWindow::cxButtonShowProjectStepsFromPeriodClick()
{
    if (!connected())
        return;
    // A date typed but not yet confirmed by leaving the field is taken over here, so that date()
    // below returns what the user sees.
    ui->DateEdit1_project_steps->interpretText();
    ui->DateEdit2_project_steps->interpretText();
    ADOQuery_StepsProjects->close();
    ADOQuery_StepsProjects->setSql(PeriodPreludeSql);
    // SUM_PR belongs to the whole project and repeats on each of its steps. With 3 tasks, 1 of
    // them finished, and 2 steps without tasks, 1 of them final, it is (1 + 1) * 100 / (3 + 2) =
    // 40. The multiplication has to come first, since integer division of 2 by 5 would give 0.
    ADOQuery_StepsProjects->SQL() << StepsProjectsSql << DataModule1->ReadFilterOf(3)
                                  << BuildProjectFilter(ProjectStepListFilter);
    // The dates are read only after this check, so the values bound and the values in the label
    // are the same.
    CheckPeriodDates(ui->DateEdit1_project_steps, ui->DateEdit2_project_steps);
    const QDate start = ui->DateEdit1_project_steps->date();
    const QDate finish = ui->DateEdit2_project_steps->date();
    try {
        ADOQuery_StepsProjects->paramByName(QStringLiteral("DAT1")).setValue(QDateTime(start, QTime(0, 0)));
        // The period covers whole days here, unlike the projects list: 1 to 31 March runs from
        // 00:00:00 on the 1st to 23:59:59 on the 31st.
        ADOQuery_StepsProjects->paramByName(QStringLiteral("DAT2")).setValue(QDateTime(finish, QTime(23, 59, 59)));
        BindProjectFilter(ADOQuery_StepsProjects);
        ADOQuery_StepsProjects->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL:") + ExceptionText(e));
        return;
    }
    const QLocale locale;
    ui->Label_plan_pr->setText(QStringLiteral("Показаны этапы выполнения проeктов за период c: ")
                               + locale.toString(start, QLocale::ShortFormat) + QStringLiteral("  по: ")
                               + locale.toString(finish, QLocale::ShortFormat));
}

// Opening the step states also emits the signal on which BuildProjectStepsGrid refills the grid's
// drop-down, so the choices are renewed with every load of the steps.
void Tfrm_MainWindow::ADOQuery_StepsProjectsAfterOpen()
{
    DataModule1->ADOQuery_PriznakStep->close();
    DataModule1->ADOQuery_PriznakStep->open();
}

// Index 0 is the projects list, 1 the steps and 2 the charts. Everything here is keyed to these
// positions, so moving or inserting a tab means changing the comparisons.
void Tfrm_MainWindow::PageControl_progectsChange()
{
    const int index = ui->PageControl_progects->currentIndex();
    // the commands of a whole project: on the projects list and the charts
    QList<QAction*> projectCommands{ui->dxBarLargeButtonChangeProjectDates, ui->dxBarLargeButtonOpenDocFromProject};
    // This action is searched for by name and left out of the list if the window has none.
    if (auto* history = findChild<QAction*>(QStringLiteral("dxBarLargeButtonProjectHistory")))
        projectCommands << history;
    // the save of the tab's own list
    if (dxBarLargeButtonSaveProject)
        dxBarLargeButtonSaveProject->setVisible(index == 0);
    for (QAction* a : projectCommands)
        a->setEnabled(index != 1);
    // the period boxes stand on their own tabs
    // the bar offers the way to the other view (the steps tab leaves it as it was)
    if (index != 1) {
        // On the projects list box_menu_tab4 shrinks to 0 and box_menu_chart4 gets 112; on the
        // charts it is the reverse. The steps tab keeps whichever was shown last.
        ui->box_menu_tab4->setFixedWidth(index == 0 ? 0 : 112);
        ui->box_menu_chart4->setFixedWidth(index == 0 ? 112 : 0);
    }
    // Away from the charts tab the views are cut off from their data, so they do not follow it
    // unseen. Coming back does not reattach them here.
    if (index != 2)
        for (views::ChartView* v : ChartTab(3).grid->views())
            v->setDataSource(nullptr);
    HideFilterPanel();
    UpdateFilterCaption();
}
