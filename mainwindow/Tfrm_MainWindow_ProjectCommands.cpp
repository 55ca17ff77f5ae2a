// The projects page's commands on the current project or step: new project, card,
// counterparty, task, state history, print-out and call; the page's save, recycle bin,
// column chooser, search and export for the shared routines; where the commands stand
// on the page's bar and in the grids' menus.
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "BarStaticItem.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "report/DataLink.h"
#include "report/Report.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAbstractButton>
#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace {

// Put before the exception's text when one of the dialogs below cannot be created or run.
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");   // two blanks

// The order of the tests matters: the pointer is checked before it is used, and a closed list is
// never asked whether it is empty.
bool holdsRows(ado::DataSet* ds) { return ds && ds->active() && !ds->isEmpty(); }

// a field of the current row; 0 for a closed or empty list, a list without the field or null
int currentInt(ado::DataSet* ds, const char* field)
{
    // A missing field gives a negative index and so the result 0, the same as a null value.
    // Callers therefore read 0 as "no record" and cannot tell these cases apart.
    const int i = holdsRows(ds) ? ds->fieldIndex(QLatin1String(field)) : -1;
    return i < 0 ? 0 : ds->value(ds->recNo(), i).toInt();
}

// "проeкт" in these texts is written with a Latin "e", as users know them
QString withLatinE(QString text) { return text.replace(QStringLiteral("проeкт"), QStringLiteral("про") + QLatin1Char('e') + QStringLiteral("кт")); }

} // namespace

// Creates the commands, fills the descriptions of the two project pages and then places the
// commands on bars and menus. It must run once, after the form, its bars and the grid views exist:
// the placing relies on the items already there, and a second run would insert everything twice.
void Tfrm_MainWindow::BuildProjectCommands()
{
    // The main window owns each action, and the object name lets other code find it with
    // findChild. Without a handler the action is created but does nothing when triggered.
    auto action = [this](const char* name, const QString& text, void (Tfrm_MainWindow::*handler)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    using M = Tfrm_MainWindow;
    // The two save actions are kept in members, as the page descriptions below hand them on as
    // save buttons; most other actions are needed only while this method places them.
    dxBarLargeButtonSaveProject = action("dxBarLargeButtonSaveProject", QStringLiteral("СОХРАНИТЬ"),
                                         &M::dxBarLargeButtonSaveProjectClick);
    BarButton_SAVE_STEP = action("BarButton_SAVE_STEP", QStringLiteral("СОХРАНИТЬ"), &M::BarButton_SAVE_STEPClick);
    QAction* contractor = action("dxBarLargeButton40", QStringLiteral("Контрагент"), &M::dxBarLargeButton40Click);
    QAction* task = action("dxBarLargeButtonOpenTaskFromProject", QStringLiteral("Задача"),
                           &M::dxBarLargeButtonOpenTaskFromProjectClick);
    QAction* history = action("dxBarLargeButtonProjectHistory", QStringLiteral("История"),
                              &M::dxBarLargeButtonProjectHistoryClick);
    QAction* print = action("dxBarLargeButton50", QStringLiteral("Печать"), &M::dxBarLargeButton50Click);
    // Printing has two actions with one handler: the first goes on the bar and this one, which
    // gets no icon, into the menu. The column chooser below is doubled in the same way.
    QAction* printMenu = action("dxBarButton81", QStringLiteral("Печать"), &M::dxBarLargeButton50Click);
    QAction* card = action("dxBarLargeButton70", QStringLiteral("Подробнее"), &M::dxBarLargeButton70Click);
    QAction* call = action("dxBarLargeButton71", QStringLiteral("Звонок"), &M::dxBarLargeButton71Click);
    QAction* table = action("dxBarLargeButton47", QStringLiteral("ТАБЛИЦА"), &M::dxBarLargeButton47Click);
    QAction* chooser = action("dxBarButton301", QStringLiteral("Выбрать поля таблицы"), &M::dxBarLargeButton47Click);
    QAction* search = action("dxBarButton200", QStringLiteral("Поиск"), &M::dxBarButton200Click);
    QAction* stepText = action("dxBarButton109", QStringLiteral("Этап выполнения"), &M::dxBarButton109Click);
    QAction* hideStepText = action("dxBarButton114", QStringLiteral("Скрыть поле [этап выполнения] "),
                                   &M::dxBarButton114Click);
    // This action already exists on the form, so only its handler is connected here.
    connect(ui->BarButton_trash3, &QAction::triggered, this, [this] { BarButton_trash3Click(); });
    const QIcon listIcon = style()->standardIcon(QStyle::SP_FileDialogListView);
    for (QAction* a : {dxBarLargeButtonSaveProject, BarButton_SAVE_STEP, contractor, task, history, print, card, call,
                       table, search, stepText})
        a->setIcon(listIcon);
    // Must follow the loop above, which gives the two save actions the list icon as well; the save
    // icon then replaces it.
    dxBarLargeButtonSaveProject->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BarButton_SAVE_STEP->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // the "Назначить всем отмеченным заказ" of the counterparty page
    dxBarButtonAddProjectForAllSelectedCompany = action("dxBarButtonAddProjectForAllSelectedCompany",
                                                        QStringLiteral("Назначить всем отмеченным заказ"),
                                                        &M::dxBarButtonAddProjectForAllSelectedCompanyClick);

    // --- the page descriptions for the shared routines ---
    {
        // A reference, so the assignments change the window's own description of the page and not
        // a copy.
        TPageDescription& p = PageOf(TPageId::Projects);
        p.SaveButton = dxBarLargeButtonSaveProject;
        p.Save = &M::dxBarLargeButtonSaveProjectClick;
        p.ExportFileName = QStringLiteral("ProcessList.xls");
        p.ListCaption = QStringLiteral("Заказы");
        p.Card = &M::dxBarLargeButton70Click;
        p.Add = &M::ToolButton102Click;
        p.Trash = &M::BarButton_trash3Click;
        p.TrashButton = ui->BarButton_trash3;
        p.MarkerColumn = QStringLiteral("DBGrid_PROGECTSDBBandedTableView1Hidden");
        p.ColourColumn = QStringLiteral("DBGrid_PROGECTSDBBandedTableView1COLOR_SCHLURER_MARKER");
        // Called after the fields above are set, so that the routines are bound to a filled
        // description.
        BindPageRoutines(p);
        // The page is looked up again at each key press, because the reference p ends with this
        // block and must not be captured.
        DBGrid_PROGECTSDBBandedTableView1->OnEditKeyDown = [this](grid::TableView*, grid::Column*, int key) {
            GridEditKeyDown(PageOf(TPageId::Projects), key);
        };
    }
    {
        // Steps differ from projects in that no add or recycle-bin command is set here. The record
        // field is the project's id and not the step's, in line with the rights being taken from
        // the step's project.
        TPageDescription& p = PageOf(TPageId::ProjectSteps);
        // The same module number that the commands for new projects look up in ModuleRights.
        p.ModuleId = 3;
        p.MasterList = ADOQuery_StepsProjects;   // the rights of the step's project
        p.RecordField = QStringLiteral("ID_LIST_PROJECT_COMPANY");
        p.Indicator = dxBarStatic3_1;
        p.SaveButton = BarButton_SAVE_STEP;
        p.Save = &M::BarButton_SAVE_STEPClick;
        p.ExportFileName = QStringLiteral("ProcesStepsList.xls");
        p.ListCaption = QStringLiteral("Этапы выполнения");
        // Both pages can share this handler because it looks at the current tab to choose the
        // list.
        p.Card = &M::dxBarLargeButton70Click;
        BindPageRoutines(p);
    }

    // --- their places: the page's bar, the steps' bar and the grids' menus ---
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("dxBarProject"))) {
        // Takes the second action as the anchor, so the commands land right after the first one: a
        // bar with A and B becomes A, save, card and so on up to table, then B. With fewer than
        // two actions value(1) is null and Qt appends them at the end.
        QAction* first = bar->actions().value(1);
        bar->insertActions(first, {dxBarLargeButtonSaveProject, card, contractor, task, history, print, call, table});
    }
    if (auto* steps = findChild<QToolBar*>(QStringLiteral("dxBarProjectsPlanner"))) {
        // Here the anchor is the first action, so the steps' commands open the bar; on an empty
        // bar they are simply appended.
        QAction* first = steps->actions().value(0);
        steps->insertActions(first, {BarButton_SAVE_STEP, stepText, hideStepText, ui->BarButton_excel3_1});
        // Added after the insertions, so the indicator stands at the end of the bar.
        steps->addWidget(dxBarStatic3_1);
    }
    QMenu* menu = ui->BarPopupMenuProject;
    // The anchor is read once, before anything is inserted. Each later insertion goes directly
    // above this same item, so the groups appear in the menu in the order of the lines below.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, {ui->dxBarLargeButton38, card});
    menu->insertSeparator(first);
    menu->insertActions(first, {ui->dxBarLargeButtonChangeProjectDates, history});
    menu->insertSeparator(first);
    menu->insertAction(first, contractor);
    menu->insertSeparator(first);
    menu->insertAction(first, task);
    menu->insertSeparator(first);
    // Placed by its own anchor, the submenu dxBarSubItem38, and not with the groups above.
    menu->insertAction(ui->dxBarSubItem38->menuAction(), call);
    // The second anchor: what follows is inserted directly above the refresh command, again in the
    // order of the lines.
    QAction* refresh = ui->dxBarButtonRefreshProjects;
    auto* tableMenu = new QMenu(QStringLiteral("Таблица"), this);
    tableMenu->setObjectName(QStringLiteral("dxBarSubItemProjectGridTable"));
    tableMenu->addAction(chooser);
    if (auto* autoSize = ui->dxBarButton_auto_size_proc_grid)
        tableMenu->addAction(autoSize);
    tableMenu->addSeparator();
    tableMenu->addActions({ui->dxBarButtonProjectTableAddFields, ui->BarButton_excel3});
    menu->insertMenu(refresh, tableMenu);
    // Inserts the existing menu itself and not a copy, so a change to its items shows in both
    // places.
    if (QMenu* directories = ui->BarSubItem_spr3->menu())
        menu->insertMenu(refresh, directories);
    menu->insertSeparator(refresh);
    menu->insertActions(refresh, {printMenu, search, ui->BarButton_trash3});
    menu->insertSeparator(refresh);
    QMenu* stepsMenu = ui->BarPopupMenuProjectSteps;
    QAction* stepsFirst = stepsMenu->actions().value(0);
    // The same action objects stand in the projects' menu too. That is why their handlers check
    // the current tab of PageControl_progects instead of assuming a list.
    stepsMenu->insertActions(stepsFirst, {card, contractor, task, call});
    stepsMenu->insertAction(ui->dxBarButtonRefreshProjectSteps, stepText);
    // "ФИЛЬТРЫ" of the stock page: the filter builder of the stock documents' view
    QAction* stockFilter = new QAction(QStringLiteral("ФИЛЬТРЫ"), this);
    stockFilter->setObjectName(QStringLiteral("dxBarLargeButton99"));
    stockFilter->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(stockFilter, &QAction::triggered, this, [this] { RunViewFilterCommand(GridDBBandedTableViewStockDoc); });
    // If the bar is not found, the action still exists under its object name but is not shown
    // there.
    if (auto* stockBar = findChild<QToolBar*>(QStringLiteral("dxBarStockDoc")))
        stockBar->addAction(stockFilter);
    // the commands that only the projects list has
    PageControl_progectsChange();
}

void Tfrm_MainWindow::dxBarLargeButtonSaveProjectClick() { PageSave(PageOf(TPageId::Projects)); }

void Tfrm_MainWindow::BarButton_trash3Click() { SendRowToTrash(PageOf(TPageId::Projects)); }

void Tfrm_MainWindow::dxBarLargeButton47Click()
{
    // Tab 0 is the projects list; any other index is treated as the steps.
    ChooseVisibleColumns(PageOf(ui->PageControl_progects->currentIndex() == 0 ? TPageId::Projects : TPageId::ProjectSteps));
}

void Tfrm_MainWindow::dxBarButton200Click() { OpenKeywordSearch(PageOf(TPageId::Projects)); }

void Tfrm_MainWindow::ToolButton102Click()
{
    // Without the right to add, the command ends without a message, while the command for all
    // ticked counterparties explains the refusal.
    if (DataModule1->ModuleRights.value(3).BlockAddButton)
        return;
    // The dialog is created, filled and shown inside the try, so a failure at any stage ends in a
    // message instead of leaving the handler. The names given to SetObject and Set must match
    // those the dialog knows.
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddNewProject"), true);
        dialog.SetObject("CallerProjectQuery", ADOQuery_select_project);
        dialog.Set("CallerKind", 1);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarLargeButton40Click()
{
    const bool projects = ui->PageControl_progects->currentIndex() == 0;
    // The current tab decides which list supplies the counterparty, and the check below is made on
    // that same list.
    ado::DataSource* source = projects ? DataSource_select_project : DataSource_StepsProjects;
    // A closed list and an open one without rows are refused alike, so OpenCompanyCard is only
    // reached with a current row.
    if (!holdsRows(source->dataSet())) {
        DataModule1->ShowPlainMessage(QStringLiteral("Список пуст, или позиция не выбрана."));
        return;
    }
    OpenCompanyCard(source);
}

// Opens the dialog for a new task with the counterparty and project taken from the list on the
// current tab. The dialog is shown even when nothing could be taken, as the message then asks the
// user to choose by hand.
void Tfrm_MainWindow::dxBarLargeButtonOpenTaskFromProjectClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContact"), true);
        auto* company = dialog.Component<ado::Query>(QStringLiteral("ADOQuery_COMPANY"));
        const int tab = ui->PageControl_progects->currentIndex();
        // the list's current project: its counterparty and the project preset (the
        // message when there is no counterparty to take)
        auto preset = [&](ado::DataSet* list, const QString& what) {
            const QString noList = withLatinE(QStringLiteral("Список [") + what
                                              + QStringLiteral("] не заполнен, не удалось определить контрагента в "
                                                               "задаче, укажите проeкт, либо выберите контрагента в "
                                                               "ручную."));
            // A closed list has no current row to read, so nothing is preset and false tells the
            // caller not to add a step either.
            if (!list->active()) {
                DataModule1->ShowInfoMessage(noList);
                return false;
            }
            // An open list without a counterparty gives the same message but goes on: the company
            // parameter becomes 0, and the project is still passed if the row has one. For an
            // empty list both values are 0.
            if (currentInt(list, "ID_COMPANY") == 0)
                DataModule1->ShowInfoMessage(noList);
            company->paramByName(QStringLiteral("ID_COMPANY")).setValue(currentInt(list, "ID_COMPANY"));
            dialog.Set("ProjectId", currentInt(list, "ID_LIST_PROJECT_COMPANY"));
            return true;
        };
        if (tab == 0) {
            // The result is not needed here, as the projects tab has nothing more to preset; only
            // the steps tab adds a step id, and only after true.
            preset(ADOQuery_select_project, withLatinE(QStringLiteral("проeктов")));
        } else if (tab == 1) {
            if (preset(ADOQuery_StepsProjects, QStringLiteral("этапов")))
                dialog.Set("ProjectStepId", currentInt(ADOQuery_StepsProjects, "ID_LIST_STEP_PROGECT_COMPANY"));
        }
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarLargeButtonProjectHistoryClick()
{
    // The history always follows the projects list, whichever tab is open.
    ShowProjectHistory(DataSource_select_project, ADOQuery_select_project, OpenFailed2);
}

// The list, its data source and the start of the failure text come from the caller, so the window
// is not tied to one list. Source and Projects should describe the same list, since the window
// gets one and the history is linked to the other.
void Tfrm_MainWindow::ShowProjectHistory(ado::DataSource* Source, ado::DataSet* Projects, const QString& FailureText)
{
    try {
        TModalWindow window(QStringLiteral("Tfrm_HistoryProject"), true);
        // the window shows the history of the projects list's current project: its list
        // follows the projects list's current row
        window.SetObject("MasterDataSource", Source);
        // Makes the window's history query a detail of the projects list, joined by the project
        // id. If the window has no such query, the link is left out and the window still opens.
        if (auto* history = qobject_cast<ado::DataSet*>(FindComponent(window.Window(), QStringLiteral("ADOQuery_select_project"))))
            Projects->addDetail(history, {QStringLiteral("ID_LIST_PROJECT_COMPANY")});
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(FailureText + ExceptionText(e));
    }
}

void Tfrm_MainWindow::dxBarLargeButton50Click()
{
    // The report is printed from the rows already loaded, so the projects list must be open; an
    // open list without rows passes this check.
    if (!ADOQuery_select_project->active()) {
        DataModule1->ShowPlainMessage(QStringLiteral(
            "ВНИМАНИЕ список проектов не сформирована, сформируйте список на период и повторите попытку."));
        return;
    }
    try {
        TModalWindow window(QStringLiteral("Tfrm_ReportToProgect"), false);
        // The period printed is the one in the two project editors at this moment.
        report::Report* report = LoadPeriodReport(window, QStringLiteral("ReportProject"), ui->DateEdit1_project->date(),
                                                  ui->DateEdit2_project->date());
        // every listed project prints with its own details
        report->addDataSet(QStringLiteral("ADOQuery_select_project"), ADOQuery_select_project);
        // Each name stands both for a component of the report window and for a data set inside the
        // report, so the two must be spelled alike.
        for (const char* name : {"ADOQuery_SELECT_PROPERTIES", "ADOQuery_SELECT_STEPS_PROGECT", "ADOQuery_SLECT_PRIM_PROGECT",
                                 "ADOQuery_SELECT_MESSAGE_PROGECT", "ADOQuery_SELECT_ATCH_DOC_PROGECT", "ADOQuery_LIST_TOVAR",
                                 "ADOQuery_LIST_DOCUMENTS"}) {
            auto* detail = qobject_cast<ado::DataSet*>(FindComponent(window.Window(), QLatin1String(name)));
            // A detail the window does not have is skipped, and the others are still linked.
            if (!detail)
                continue;
            // A link that the report already holds under this name is reused; only a missing one
            // is added, so no data set is entered twice.
            report::DataLink* link = report->dataSet(QLatin1String(name));
            if (!link)
                link = report->addDataSet(QLatin1String(name), detail);
            // With the projects list as master, the details change with each project as the report
            // moves through the rows.
            link->setMasterSource(DataSource_select_project);
        }
        // The report is shown before the window goes modal, because ShowModal returns only once
        // the window is closed.
        report->showReport();
        window.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова отчета ") + ExceptionText(e));
    }
}

// Loads the template into the report component of the given window and fills the query that
// supplies the period. The window must contain frxReport1 and ADOQuery_DATES. The returned report
// is the window's component, so the caller uses it only while the window exists and does not
// delete it.
report::Report* Tfrm_MainWindow::LoadPeriodReport(TModalWindow& Window, const QString& TemplateValue, const QDate& From,
                                                  const QDate& To)
{
    reg::Registry r(reg::Root::LocalMachine);
    if (!r.openKeyReadOnly(HelpKey))
        DataModule1->ShowPlainMessage(QStringLiteral("Не могу получить доступ к ветке в настройках "
                                                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillary Tessora\\Constant] "));
    // TemplateValue is the name of a registry value, such as ReportProject, and that value holds
    // the path of the template file.
    const QString templateFile = r.readString(TemplateValue);
    r.closeKey();
    auto* report = Window.Component<report::Report>(QStringLiteral("frxReport1"));
    report->loadFromFile(templateFile);
    auto* dates = Window.Component<ado::Query>(QStringLiteral("ADOQuery_DATES"));
    // Closed first, as the SQL text and the parameters are replaced below.
    dates->close();
    if (!dates->connection())
        dates->setConnection(DataModule1->ADOConnection1);
    // Returns one row with the two dates as text. The SQL has to be set before the parameters,
    // since DAT1 and DAT2 are named in it.
    dates->setSql(QStringLiteral("SELECT CAST(:DAT1 AS varchar) AS DAT1, CAST(:DAT2 AS varchar) AS DAT2"));
    const QLocale locale;
    // The date is formatted here by the program's default locale, so the server's date settings do
    // not affect the print. Where the short format is day.month.year, 5 March 2024 goes in as
    // 05.03.2024.
    dates->paramByName(QStringLiteral("DAT1")).setValue(locale.toString(From, QLocale::ShortFormat));
    dates->paramByName(QStringLiteral("DAT2")).setValue(locale.toString(To, QLocale::ShortFormat));
    dates->open();
    return report;
}

// On the steps tab the id is read from the step's row, so the card opened is that of the project
// the step belongs to. There the grid view argument is null, while the projects tab passes its own
// view.
void Tfrm_MainWindow::dxBarLargeButton70Click()
{
    if (ui->PageControl_progects->currentIndex() == 0)
        DataModule1->OpenProjectCard(currentInt(ADOQuery_select_project, "ID_LIST_PROJECT_COMPANY"), ADOQuery_select_project,
                                     true, DBGrid_PROGECTSDBBandedTableView1);
    else
        DataModule1->OpenProjectCard(currentInt(ADOQuery_StepsProjects, "ID_LIST_PROJECT_COMPANY"), ADOQuery_StepsProjects,
                                     true, nullptr);
}

// The projects tab passes both the counterparty and the contact person of the current row; the
// steps tab passes the counterparty alone, with 0 for the person. An empty list gives 0 for these
// ids.
void Tfrm_MainWindow::dxBarLargeButton71Click()
{
    if (ui->PageControl_progects->currentIndex() == 0)
        DialPhoneNumber(currentInt(ADOQuery_select_project, "ID_COMPANY"),
                        currentInt(ADOQuery_select_project, "ID_CONTACT_MAN"), GetCurrentUserId(), QString());
    else
        DialPhoneNumber(currentInt(ADOQuery_StepsProjects, "ID_COMPANY"), 0, GetCurrentUserId(), QString());
}

// Opens the dialog for a new project in the mode where it serves all ticked counterparties. The
// right to add, the presence of rows and the user's consent are checked in that order, so nobody
// is asked about an operation that could not start.
void Tfrm_MainWindow::dxBarButtonAddProjectForAllSelectedCompanyClick()
{
    if (DataModule1->ModuleRights.value(3).BlockAddButton) {
        DataModule1->ShowPlainMessage(withLatinE(QStringLiteral(" У Вас нет прав на создание проeктов. ")));
        return;
    }
    // ADOQuery1 supplies the current counterparty read below; if it is closed or empty the command
    // ends without a message.
    if (!holdsRows(ADOQuery1))
        return;
    if (!DataModule1->AskYesNo(withLatinE(
            QStringLiteral("Данная операция может занять несколько минут. Назначить всем отмеченным контрагентам "
                           "[проeкт] ?"))))
        return;
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_AddNewProject"), true);
        dialog.SetObject("CallerProjectQuery", ADOQuery_select_project);
        // The current counterparty is passed as well, beside the view with the ticked ones.
        dialog.Set("CompanyId", currentInt(ADOQuery1, "ID_COMPANY"));
        dialog.Set("CallerKind", 1);
        // The check box is made visible, ticked and usable before the dialog appears, so the user
        // sees that the project goes to all ticked counterparties and can still clear it.
        auto* box = dialog.Component<QAbstractButton>(QStringLiteral("CheckBox_check_company"));
        box->setVisible(true);
        box->setChecked(true);
        box->setEnabled(true);
        // the counterparty view the dialog walks for the ticked rows
        dialog.SetObject("CompanyView", dxDBGrid1DBBandedTableView1);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(OpenFailed2 + ExceptionText(e));
    }
}
