// Forgotten records: the forgotten boxes of the module header and their dispatcher by
// page, the forgotten projects and deals (open, their planned end before the start of
// the page's period, not in the recycle bin), the forgotten counterparties (no task
// ended since yesterday, or none at all, of a kind that takes part in the rule), the
// forgotten tiles of the counterparties page, and the indicator bars under the task,
// deal and project lists whose unticking returns to the page's list.
#include "ErrorText.h"
#include "Gridselectunit.h"
#include "PeriodDates.h"
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTimeEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Replaces a page's normal list with its forgotten records and leads back again. BuildForgotten
// connects boxes, toolbar buttons, menu items and tiles to a few handlers; each handler rebuilds
// the query text from the module's SQL, appends one of the condition constants, sets its date
// parameter, opens the query and shows the indicator bar. The order matters: the text comes before
// its parameters and the parameters before the opening. Unticking the bar runs the page's ordinary
// list routine and hides the bar.
bool connected() { return DataModule1 && DataModule1->ADOConnection1->connected(); }

// the query's text rebuilt: the base SELECT of a module, its read filter, then lines
void setListSql(ado::Query* Query, const QString& BaseSql, const QStringList& Lines)
{
    // The query is closed before its text changes. Lines are appended in the order given, so a
    // read filter and a condition starting with AND continue the WHERE clause of the base text;
    // callers set the parameters afterwards, since these belong to the new text.
    Query->close();
    Query->setSql(BaseSql);
    for (const QString& line : Lines)
        Query->SQL() << line;
}

} // namespace

// Starts with AND and needs :DAT1 as well as LIST_PROJECT_COMPANY in the FROM clause of the query
// that uses it. The comparison is strict, and a project whose planned end is NULL does not match.
// TRASH counts as not deleted both when NULL and when 0.
const QString Tfrm_MainWindow::ForgottenProjectsCondition = QStringLiteral(
    "AND (\n"
    "\tLIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT NOT IN (SELECT ID_PRIZNAK_PROJECT FROM LIST_SPR_PRIZNAK_PROJECT "
    "WHERE LIST_SPR_PRIZNAK_PROJECT.FINAL = 'true' )\n"
    "AND\n"
    "\tLIST_PROJECT_COMPANY.DATE_FINAL_PROJECT <  :DAT1  AND (LIST_PROJECT_COMPANY.TRASH IS NULL OR "
    "LIST_PROJECT_COMPANY.TRASH = 0) )");

// Built like the project condition, but open means the single status 1 here, not the absence of a
// final sign. With :DAT1 at 1 March 00:00, a deal due on 28 February is listed and one due exactly
// at 1 March 00:00 is not.
const QString Tfrm_MainWindow::ForgottenDealsCondition = QStringLiteral(
    "AND (\n"
    "\tLIST_DEAL.ID_STATUS_DEAL = 1\n"
    "AND\n"
    "\tLIST_DEAL.DATE_FINISH < :DAT1  AND (LIST_DEAL.TRASH IS NULL OR LIST_DEAL.TRASH = 0) )");

// A counterparty with tasks is forgotten when its latest task end lies before
// :DATA_LAST; one without any task is forgotten too. A task with no counterparty
// changes neither (NOT EXISTS, not NOT IN over a list that may hold NULL).
const QString Tfrm_MainWindow::ForgottenCompaniesCondition = QStringLiteral(
    "((COMPANY.ID_COMPANY IN (SELECT t.ID_COMPANY FROM LIST_CONTACT_COMPANY t GROUP BY t.ID_COMPANY "
    "HAVING max(t.DATA_CONTACT_FINAL) < :DATA_LAST)\n"
    "  OR NOT EXISTS (SELECT 1 FROM LIST_CONTACT_COMPANY t WHERE t.ID_COMPANY = COMPANY.ID_COMPANY))\n"
    " AND COMPANY.ID_VID_COMPANY IN (SELECT v.ID_VID_COMPANY FROM VID_COMPANY v WHERE v.ID_CH_VID = 'True'))");

// Meant to run once: every call adds further connections, and a second one would make each click
// run its handler twice. The toolbars must exist by then, because they are looked up by object
// name and used at once.
void Tfrm_MainWindow::BuildForgotten()
{
    // the boxes of the module header: counterparties, tasks and deals share the dispatcher
    for (views::MenuBox* box : {ui->GroupBoxFogotenCompany, ui->GroupBoxFogotenTask, ui->GroupBoxFogotenDeals})
        connect(box, &QAbstractButton::clicked, this, [this] { GroupBoxFogotenCompanyClick(); });
    // The project box bypasses the dispatcher and runs the project command whatever page is open.
    connect(ui->GroupBoxFogotenProject, &QAbstractButton::clicked, this, [this] { GroupBoxFogotenProjectClick(); });
    auto barOf = [this](const char* name) { return findChild<QToolBar*>(QLatin1String(name)); };

    // "  Забытые" of the projects and (hidden) of the deals, and the deals' "СОХРАНИТЬ"
    connect(ui->BarButtonFogotenProject, &QAction::triggered, this, [this] { BarButtonFogotenProjectClick(); });
    connect(ui->BarButtonFogotenDeals, &QAction::triggered, this, [this] { BarButtonFogotenDealsClick(); });
    connect(ui->ToolButtonSaveDeal, &QAction::triggered, this, [this] { ToolButtonSaveDealClick(); });
    const QIcon forgottenIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (QAction* a : {ui->BarButtonFogotenProject, ui->BarButtonFogotenDeals, ui->BarButtonFogotenCompany})
        a->setIcon(forgottenIcon);
    ui->ToolButtonSaveDeal->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    barOf("dxBarProject")->addAction(ui->BarButtonFogotenProject);
    barOf("dxBarDeal")->addActions({ui->ToolButtonSaveDeal, ui->BarButtonFogotenDeals});

    // the counterparties' "Забытые" with its menu "  Забытые"
    auto* menu = new QMenu(QStringLiteral("  Забытые"), this);
    menu->setObjectName(QStringLiteral("dxBarSubItemFogoten"));
    // Creates a menu item, names it and connects it to a member function. The menu is captured as
    // a pointer, so the items land in the menu created above.
    auto command = [this, menu](const char* name, const QString& text, void (Tfrm_MainWindow::*handler)()) {
        auto* a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    menu->addAction(ui->dxBarButton54);
    command("N_RED_PANEL", QStringLiteral("Пояснить что такое забытые"), &Tfrm_MainWindow::URLLabel_RED_PANELClick);
    command("N35", QStringLiteral("Типы контрагентов"), &Tfrm_MainWindow::N35Click);
    menu->addSeparator();
    command("Button_CLOSE_RED", QStringLiteral("Отменить определение забытых"), &Tfrm_MainWindow::Button_CLOSE_REDClick);
    ui->BarButtonFogotenCompany->setMenu(menu);
    QToolBar* companyBar = barOf("dxBarCompany");
    companyBar->addAction(ui->BarButtonFogotenCompany);
    // The toolbar has a button for the action only after addAction, hence this place.
    // MenuButtonPopup splits it: the button itself runs the command, its arrow opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(companyBar->widgetForAction(ui->BarButtonFogotenCompany)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    // The toolbar button and the first menu item are separate actions with the same effect, so
    // both are connected here.
    for (QAction* a : {ui->BarButtonFogotenCompany, ui->dxBarButton54})
        connect(a, &QAction::triggered, this, [this] { N8RedCompanyClick(); });

    // the forgotten tiles of the tile panel: the panel closes, the tile's command runs
    const std::pair<views::TileItem*, void (Tfrm_MainWindow::*)()> tiles[] = {
        {ui->TileControlFilterMenuItem9, &Tfrm_MainWindow::N8RedCompanyClick},
        {ui->TileControlFilterMenuItem15, &Tfrm_MainWindow::Button_CLOSE_REDClick},
        {ui->TileControlFilterMenuItem14, &Tfrm_MainWindow::URLLabel_RED_PANELClick},
    };
    // (the types tile, TileControlFilterMenuItem19, runs the types list's opener: RibbonOpeners)
    for (const auto& [tile, handler] : tiles)
        connect(tile, &QAbstractButton::clicked, this, [this, handler = handler] {
            // The handler may put up a message box or reload the list, so the panel is out of the
            // way before it starts.
            HideFilterPanel();
            (this->*handler)();
        });

    // the indicator bars: their colours; the user's click on the box returns to the list
    const std::tuple<QGroupBox*, QCheckBox*, const char*, void (Tfrm_MainWindow::*)()> bars[] = {
        {ui->Panel_filtr_task, ui->CheckBox_filtr_task, "#00B95C", &Tfrm_MainWindow::CheckBox_filtr_taskClick},
        {ui->Panel_filtr_deal, ui->CheckBox_filtr_deal, "#9C02BD", &Tfrm_MainWindow::CheckBox_filtr_dealClick},
        {ui->Panel_filtr_project, ui->CheckBox_filtr_project, "#5276BA", &Tfrm_MainWindow::CheckBox_filtr_projectClick},
    };
    for (const auto& [panel, box, colour, handler] : bars) {
        // The object name in the selector confines the style to this one group box and the check
        // box inside it; %1 is filled in twice, %2 with the colour.
        panel->setStyleSheet(QStringLiteral("QGroupBox#%1 { background: %2; border: none; margin: 0; padding: 0; }"
                                            "QGroupBox#%1 QCheckBox { color: white; font-weight: bold; }")
                                 .arg(panel->objectName(), QLatin1String(colour)));
        // Connected to clicked, not toggled: the list handlers tick the box with setChecked, which
        // does not emit clicked, so only the user's own click can lead back to the ordinary list.
        // The handler is copied under a new name because the lambda outlives the loop.
        connect(box, &QCheckBox::clicked, this, [this, h = handler] { (this->*h)(); });
    }

    // ADOQuery_SELECT_PROPERTIES: the parameters of the projects listed; the projects
    // page opens it
    ADOQuery_SELECT_PROPERTIES = new ado::Query(nullptr, this);
    ADOQuery_SELECT_PROPERTIES->setObjectName(QStringLiteral("ADOQuery_SELECT_PROPERTIES"));
}

// --- the boxes ---

void Tfrm_MainWindow::GroupBoxFogotenCompanyClick()
{
    // All eight groups are hidden first, so nothing from the page shown before remains in the
    // panel; the switch then shows what the current page needs.
    for (views::TileGroup* g : {ui->TileControlGroupCompanys, ui->TileControlGroupTask, ui->TileControlGroupDeal,
                                ui->TileControlGroupProcess, ui->TileControlGroupDocs, ui->TileControlGroupFin,
                                ui->TileControlGroupFogoten1, ui->TileControlGroupFogoten2})
        g->hide();
    QWidget* panel = ui->_PanelMenuFiter;
    const int header = ui->GroupBoxNameOfModule->width();
    switch (ui->suiPageControl1->currentIndex()) {
    // The counterparties page opens the panel and closes it on the next click. With widths of 200
    // for the header, 40 for box_menu_add and 60 for the box, the panel becomes 300 wide.
    case 0:
        ui->TileControlGroupFogoten1->show();
        panel->setFixedWidth(header + ui->box_menu_add->width() + ui->GroupBoxFogotenCompany->width());
        panel->setVisible(panel->isHidden());
        break;
    // Pages 1 and 2 have no choice to offer: the panel is closed and the command runs directly.
    case 1:
        panel->hide();
        ToolButton66Click();
        break;
    case 2:
        panel->hide();
        BarButtonFogotenDealsClick();
        break;
    // Pages 3 to 5 only toggle the panel, without box_menu_add in its width: 260 with the same
    // numbers.
    case 3:
    case 4:
    case 5:
        panel->setFixedWidth(header + ui->GroupBoxFogotenCompany->width());
        panel->setVisible(panel->isHidden());
        break;
    default:
        break;
    }
}

void Tfrm_MainWindow::GroupBoxFogotenProjectClick() { BarButtonFogotenProjectClick(); }

// --- forgotten projects and deals ---

void Tfrm_MainWindow::BarButtonFogotenProjectClick()
{
    if (!connected())
        return;
    // One filter and one condition serve all three queries, so the users and the parameters belong
    // to the same projects as the list. That is why the two side queries join
    // LIST_PROJECT_COMPANY, which the condition names.
    const QString filter = DataModule1->ReadFilterOf(3);
    ado::Query* users = DataModule1->ADOQuery_SELECT_ALL_USERS_PROCESS;
    try {
        setListSql(ADOQuery_select_project, LoadModuleMainSql(3, ADOQuery_select_project),
                   {filter, ForgottenProjectsCondition});
        // the users of the tasks of the same projects, one row per user
        setListSql(users,
                   QStringLiteral("SELECT LIST_CONTACT_COMPANY.ID_MANAGER, MANAGERS.MANAGER_NAME\n"
                                  "FROM LIST_CONTACT_COMPANY\n"
                                  " INNER JOIN MANAGERS ON (MANAGERS.ID_MANAGER = LIST_CONTACT_COMPANY.ID_MANAGER)\n"
                                  " INNER JOIN LIST_PROJECT_COMPANY ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
                                  "LIST_CONTACT_COMPANY.ID_LIST_PROJECT_COMPANY)\n"
                                  " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)"),
                   {filter, ForgottenProjectsCondition,
                    QStringLiteral("GROUP BY LIST_CONTACT_COMPANY.ID_MANAGER, MANAGERS.MANAGER_NAME")});
        // Only the text and the parameter are prepared here; this query is not opened with the
        // other two. ORDER BY 2 sorts by the second column of the result, so the order depends on
        // the column order of the table.
        setListSql(ADOQuery_SELECT_PROPERTIES,
                   QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY\n"
                                  " INNER JOIN LIST_PROJECT_COMPANY ON (LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY = "
                                  "LIST_PROPERTIES_PROGECT_COMPANY.ID_LIST_PROJECT_COMPANY)\n"
                                  " INNER JOIN COMPANY ON (COMPANY.ID_COMPANY = LIST_PROJECT_COMPANY.ID_COMPANY)"),
                   {filter, ForgottenProjectsCondition, QStringLiteral(" ORDER BY 2 ")});
        // Called before the start date is read, because it is handed the same two date edits.
        CheckPeriodDates(ui->DateEdit1_project, ui->DateEdit2_project);
        const QDateTime start(ui->DateEdit1_project->date(), ui->cxTimeEdit1->time());
        // Each query has its own :DAT1, and all three get the same moment, so they agree on what
        // counts as forgotten.
        for (ado::Query* q : {ADOQuery_select_project, users, ADOQuery_SELECT_PROPERTIES})
            q->paramByName(QStringLiteral("DAT1")).setValue(start);
        ADOQuery_select_project->open();
        users->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL: ") + ExceptionText(e));
        return;
    }
    // Reached only when both openings succeeded; after an error the return above leaves the bar as
    // it was.
    ui->Panel_filtr_project->show();
    ui->CheckBox_filtr_project->setChecked(true);
}

void Tfrm_MainWindow::BarButtonFogotenDealsClick()
{
    if (!connected())
        return;
    try {
        setListSql(ADOQuery_Deal, LoadModuleMainSql(20, ADOQuery_Deal),
                   {DataModule1->ReadFilterOf(20), ForgottenDealsCondition});
        // Only the start of the period is used, since the condition has no upper bound. The time
        // comes from cxTimeEdit1, the edit the project list reads too.
        ADOQuery_Deal->paramByName(QStringLiteral("DAT1"))
            .setValue(QDateTime(ui->cxDateEditDealStartDate->date(), ui->cxTimeEdit1->time()));
        ADOQuery_Deal->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка в тексте запроса SQL2: ") + ExceptionText(e));
        return;
    }
    ui->Panel_filtr_deal->show();
    ui->CheckBox_filtr_deal->setChecked(true);
}

// --- the bars unticked ---

void Tfrm_MainWindow::CheckBox_filtr_taskClick()
{
    // Qt changes the box before it emits clicked, so isChecked already gives the new state: ticked
    // means there is nothing to undo.
    if (ui->CheckBox_filtr_task->isChecked())
        return;
    if (ui->ToolButton46->isEnabled())
        ToolButton46Click();
    ApplyTaskListFilter(0);
    ui->Panel_filtr_task->hide();
}

void Tfrm_MainWindow::CheckBox_filtr_dealClick()
{
    if (ui->CheckBox_filtr_deal->isChecked())
        return;
    // A deal still being edited is posted before the list is loaded again, as the reload would
    // otherwise replace the rows under the unsaved change.
    if (ui->ToolButtonSaveDeal->isEnabled())
        ToolButtonSaveDealClick();
    cxButtonShowDealFromPeriodClick();
    ui->Panel_filtr_deal->hide();
}

void Tfrm_MainWindow::CheckBox_filtr_projectClick()
{
    if (ui->CheckBox_filtr_project->isChecked())
        return;
    ApplyProjectListFilter(0);
    ui->Panel_filtr_project->hide();
}

void Tfrm_MainWindow::ToolButtonSaveDealClick()
{
    try {
        // Outside Edit and Insert there is nothing to post and the click does nothing. An error is
        // shown and ends here, so a caller such as CheckBox_filtr_dealClick carries on afterwards.
        if (ADOQuery_Deal->state() == ado::DataSetState::Edit || ADOQuery_Deal->state() == ado::DataSetState::Insert)
            ADOQuery_Deal->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}

// --- forgotten counterparties ---

void Tfrm_MainWindow::N8RedCompanyClick()
{
    // the counterparty the user stands on, found again in the new list
    const int key = CurrentCompanyId();
    // Reloading replaces the rows, so the key had to be read before this call. The condition is
    // appended afterwards, to the text the reload leaves in the query.
    ReloadCompanyList(ADOQuery1, -1);
    // Unlike the project and deal conditions, this one has no leading AND, so it is added
    // separately. Its outer brackets keep the OR inside from loosening the conditions before it.
    ADOQuery1->SQL() << QStringLiteral(" AND ") << ForgottenCompaniesCondition;
    ui->Panel_filtr->show();
    ui->CheckBox_filtr->setChecked(true);
    // The bound is midnight at the start of the day. If Today() gives 10 March, a counterparty
    // whose latest task ended on 9 March at 18:00 is forgotten, one whose task ends on 10 March at
    // 00:00 is not.
    ADOQuery1->paramByName(QStringLiteral("DATA_LAST")).setValue(QDateTime(Today(), QTime(0, 0)));
    OpenCompanyListOn(key);
    ui->CheckBox_filtr->setText(QStringLiteral(" Внимание показаны только забытые компании"));
    ui->Panel_filtr->show();
    ui->CheckBox_filtr->setChecked(true);
}

void Tfrm_MainWindow::Button_CLOSE_REDClick()
{
    if (!DataModule1->AskYesNo(QStringLiteral(
            "Закрытие этой панели означает, что красный маркер будет отменен в этом сеансе работы с базой данных и "
            "все строки в списке контрагентов примут свой обычный цвет. Продолжить?")))
        return;
    // The button and the box disappear together, and the box at width 0 no longer adds to the
    // panel width worked out in the dispatcher. Nothing is written to the database here: the two
    // switches are fields of the window.
    ui->BarButtonFogotenCompany->setVisible(false);
    ForgottenPanelOn = false;
    RedMarkerOn = false;
    ui->GroupBoxFogotenCompany->setFixedWidth(0);
    // Comes last, so that the refresh already runs with both switches off.
    box_menu_refreshClick();
}

void Tfrm_MainWindow::URLLabel_RED_PANELClick()
{
    // Each string is one line of the message; the entry with a single space and the empty one give
    // the blank lines between its parts. The text is fixed and not derived from
    // ForgottenCompaniesCondition, so a change to the rule has to be made in both places.
    DataModule1->ShowInfoMessage(QStringList{
        QStringLiteral("Обнаружены [забытые] контрагенты"),
        QStringLiteral("Условия поиска:"),
        QStringLiteral("1.Нет назначенной задачи"),
        QStringLiteral("2.Дата последней [выполненной] задачи больше, чем дата последней [назначенной] задачи."),
        QStringLiteral(" "),
        QStringLiteral("Поля таблицы, показывающие даты последних задач контрагента и разницу дней, доступны по "
                       "кнопке [Выбрать поля таблицы]"),
        QString(),
        QStringLiteral("Вы можете установить настройку авто-маркера только по определенным типам контрагента."),
        QStringLiteral("Для этого установите флаги в справочнике [Типы контрагентов] для тех типов, которых Вы "
                       "хотите отслеживать."),
        QStringLiteral("Тогда перечисленные выше условия поиска будут выполняться только для установленных Вами "
                       "типов контрагентов."),
    }.join(QLatin1Char('\n')));
}

// Opens the kinds of counterparty through the opener registered under this name, so the string
// must match that entry exactly. ForgottenCompaniesCondition reads the kinds from the database
// each time the list is opened; an open list is not reloaded from here.
void Tfrm_MainWindow::N35Click() { RunRibbonOpener(QStringLiteral("Tfrm_SelectTipCompany")); }
