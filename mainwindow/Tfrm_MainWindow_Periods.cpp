// The periods of the list pages: the named periods ("Сегодня" ... "Месяц") of every
// period list with their menus and drop-down lists, Enter in the period editors, the
// first show of the pages, the project list filter and the "Отобразить текущие проекты"
// option.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace {

// the lists in the order of PeriodLists()
enum PeriodListIndex { Tasks, Deals, Projects, Steps, Docs, Files, Money, Stock, Mails, Messenger };

// Runs a handler on an event of the watched widget: the non-spontaneous show of a page,
// or Enter in a period editor (the key is taken).
class EventHook : public QObject {
public:
    // The hook is a child of the widget it watches, so Qt deletes it together with that widget and
    // callers can create it with new and drop the pointer. The handler must stay callable for as
    // long as the widget lives.
    EventHook(QObject* watched, QEvent::Type type, std::function<void()> run)
        : QObject(watched), m_type(type), m_run(std::move(run))
    {
        // An event filter sees each event before the widget does, so the handler runs ahead of the
        // widget's own handling of the show or key.
        watched->installEventFilter(this);
    }
protected:
    // Returning true stops the event here, while returning false passes it on to the widget. Only
    // Enter in a hook for key presses is stopped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != m_type)
            return QObject::eventFilter(watched, event);
        // Any key but the two Enter keys goes on to the editor untouched, so typing and arrow keys
        // keep working. Qt::Key_Return is the main key and Qt::Key_Enter the one on the keypad.
        if (m_type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            m_run();
            return true;
        }
        // A spontaneous show comes from the window system, for instance when a minimised window is
        // restored. It must not count as opening the page, so only shows caused by the program
        // itself run the handler.
        if (!event->spontaneous())
            m_run();
        return false;
    }
private:
    QEvent::Type m_type;
    std::function<void()> m_run;
};

} // namespace

// This table is the single description of the ten period lists, and the entries must stand in the
// order of PeriodListIndex, since RunNamedPeriod and RunComboPeriod pick a list by that number. It
// is built anew on each call from pointers to the form's widgets, so the form must be set up
// before the first call. A new list needs an enum value and an entry at the same position.
std::array<Tfrm_MainWindow::TPeriodList, 10> Tfrm_MainWindow::PeriodLists() const
{
    using M = Tfrm_MainWindow;
    // Each entry gives the start and end editors, the reload command, five presets, the menu and
    // the drop-down list, then PeriodItem and EnterReloads. The presets run today, tomorrow,
    // yesterday, week, month, and both the menu items and the drop-down items are matched to them
    // by position alone. PeriodItem is true where the drop-down list starts with an extra item
    // before the presets. A null drop-down list marks a list that RunComboPeriod must not be
    // called for.
    return {{
        {ui->DateTimePicker3, ui->DateTimePicker4, &M::suiButton1Click,
         {&M::TodayPeriodClick, &M::TomorrowPeriodClick, &M::YesterdayPeriodClick, &M::WeekPeriodClick,
          &M::MonthPeriodClick},
         ui->PopupMenuTaskPeriod, ui->ComboBoxPeriodTask, false, true},
        {ui->cxDateEditDealStartDate, ui->cxDateEditDealFinishDate, &M::cxButtonShowDealFromPeriodClick,
         {&M::DealTodayPeriodClick, &M::DealTomorrowPeriodClick, &M::DealYesterdayPeriodClick, &M::DealWeekPeriodClick,
          &M::DealMonthPeriodClick},
         ui->PopupMenuDealPeriod, ui->ComboBoxPeriodDeal, false, true},
        {ui->DateEdit1_project, ui->DateEdit2_project, &M::cxButtonShowProjectFromPeriodClick,
         {&M::TodayPeriodProcClick, &M::TomorrowPeriodProcClick, &M::YesterdayPeriodProcClick, &M::WeekPeriodProcClick,
          &M::MonthPeriodProcClick},
         ui->PopupMenuProcessPeriod, ui->ComboBoxPeriodProject, false, true},
        {ui->DateEdit1_project_steps, ui->DateEdit2_project_steps, &M::cxButtonShowProjectStepsFromPeriodClick,
         {&M::TodayPeriodStepsClick, &M::TomorrowPeriodStepsClick, &M::YesterdayPeriodStepsClick,
          &M::WeekPeriodStepsClick, &M::MonthPeriodStepsClick},
         ui->PopupMenuStepsProcessPeriod, ui->ComboBoxPeriodProjectSteps, true, true},
        {ui->DateEdit_doc1, ui->DateEdit_doc2, &M::Button_list_docsClick,
         {&M::MenuItem1Click, &M::MenuItem4Click, &M::MenuItem5Click, &M::MenuItem6Click, &M::MenuItem7Click},
         ui->PopupMenuDocPeriod, ui->ComboBoxPeriodDocs, false, true},
        {ui->DateEdit_attach_file1, ui->DateEdit_attach_file2, &M::Button_list_attach_fileClick,
         {&M::MenuItem23Click, &M::MenuItem24Click, &M::MenuItem25Click, &M::MenuItem26Click, &M::MenuItem27Click},
         ui->PopupMenuDocAttachPeriod, ui->ComboBoxPeriodFiles, true, true},
        {ui->DateEdit_mony1, ui->DateEdit_mony2, &M::Button_list_monyClick,
         {&M::MenuItem8Click, &M::MenuItem9Click, &M::MenuItem10Click, &M::MenuItem11Click, &M::MenuItem12Click},
         ui->PopupMenuFinPeriod, ui->ComboBoxPeriodMoney, false, true},
        // Enter in the stock editors shows the list too; the messenger's has no Enter action
        {ui->DateEditStockDoc1, ui->DateEditStockDoc2, &M::ButtonShowStockDocsClick,
         {&M::MenuItem13Click, &M::MenuItem14Click, &M::MenuItem15Click, &M::MenuItem16Click, &M::MenuItem17Click},
         ui->PopupMenuStockDocPeriod, nullptr, false, true},
        {ui->DateEdit_SENDING_MAILS1, ui->DateEdit_SENDING_MAILS2, &M::Button_list_sending_emailsClick,
         {&M::MenuItem18Click, &M::MenuItem19Click, &M::MenuItem20Click, &M::MenuItem21Click, &M::MenuItem22Click},
         ui->PopupMenuMailPeriod, ui->ComboBoxPeriodEmails, true, true},
        {ui->DateEdit_notpad1, ui->DateEdit_notpad2, &M::suiButton4Click,
         {&M::MenuItem28Click, &M::MenuItem29Click, &M::MenuItem30Click, &M::MenuItem31Click, &M::MenuItem32Click},
         ui->PopupMenuNotepad, nullptr, false, false},
    }};
}

// Wires the menus, editors, drop-down lists, pages and buttons to the handlers below. It must run
// once, on a finished form: a second run would connect the lambdas again and install second hooks,
// so one click would load a list twice.
void Tfrm_MainWindow::BuildPeriods()
{
    // The table is local and gone when this method returns, so the lambdas below copy the method
    // pointers they need instead of referring to the table.
    const auto lists = PeriodLists();
    for (const TPeriodList& l : lists) {
        // every item of a period menu runs its named period
        const QList<QAction*> items = l.Menu->actions();
        // Position decides the meaning: item 0 runs the today preset and item 4 the month preset.
        // Each menu therefore needs at least five actions in that order, and a separator put among
        // them would count as an action and shift the rest.
        for (int p = 0; p < int(l.Presets.size()); ++p)
            connect(items.at(p), &QAction::triggered, this, [this, preset = l.Presets[size_t(p)]] { (this->*preset)(); });
        // The hook goes on both editors of a list, so Enter in either the start or the end date
        // reloads it.
        if (l.EnterReloads)
            for (QDateEdit* editor : {l.Start, l.End})
                new EventHook(editor, QEvent::KeyPress, [this, editor, reload = l.Reload] {
                    // The hook takes Enter before the editor can act on it, so the typed text has
                    // to be turned into a date here, before the reload command runs.
                    editor->interpretText();
                    (this->*reload)();
                });
    }
    // only the stock and messenger menus hang on buttons; the others are reached
    // through the drop-down lists
    ui->ButtonStockDocPeriod->setMenu(ui->PopupMenuStockDocPeriod);
    // A button does not take ownership of the menu set on it, so the menu must outlive the
    // button's use of it.
    ui->suiButton5->setMenu(ui->PopupMenuNotepad);
    // close-up of a list (also when the same item is chosen again); the mailings' list
    // runs on a change of its selection
    const std::pair<QComboBox*, void (Tfrm_MainWindow::*)()> closeUp[] = {
        {ui->ComboBoxPeriodTask, &Tfrm_MainWindow::ComboBoxPeriodTaskPropertiesChange},
        {ui->ComboBoxPeriodDeal, &Tfrm_MainWindow::ComboBoxPeriodDealPropertiesChange},
        {ui->ComboBoxPeriodProject, &Tfrm_MainWindow::ComboBoxPeriodProjectPropertiesChange},
        {ui->ComboBoxPeriodProjectSteps, &Tfrm_MainWindow::ComboBoxPeriodProjectStepsPropertiesChange},
        {ui->ComboBoxPeriodDocs, &Tfrm_MainWindow::ComboBoxPeriodDocsPropertiesChange},
        {ui->ComboBoxPeriodFiles, &Tfrm_MainWindow::ComboBoxPeriodFilesPropertiesChange},
        {ui->ComboBoxPeriodMoney, &Tfrm_MainWindow::ComboBoxPeriodMoneyPropertiesChange},
    };
    // The activated signal comes only from a choice by the user, never from code that sets the
    // index, so filling or resetting these lists loads nothing.
    for (const auto& [combo, handler] : closeUp)
        connect(combo, &QComboBox::activated, this, handler);
    // Unlike activated, this signal also fires when code changes the index, and stays silent when
    // the user picks the item that is already selected.
    connect(ui->ComboBoxPeriodEmails, &QComboBox::currentIndexChanged, this,
            &Tfrm_MainWindow::ComboBoxPeriodEmailsPropertiesChange);
    // the date-column selectors run the projects' period again; no list reads them
    for (QComboBox* selector : {ui->ComboBox_d_filld_progect, ui->ComboBox_d_filld_step})
        connect(selector, &QComboBox::currentIndexChanged, this, &Tfrm_MainWindow::ComboBoxPeriodProjectPropertiesChange);

    // each page's lists load today's rows when it is shown while they are closed
    const std::pair<QWidget*, void (Tfrm_MainWindow::*)()> pages[] = {
        {ui->cxTabSheetTask, &Tfrm_MainWindow::cxTabSheetTaskShow},
        {ui->cxTabSheetDeal, &Tfrm_MainWindow::cxTabSheetDealShow},
        {ui->cxTabSheetProject, &Tfrm_MainWindow::cxTabSheetProjectShow},
        {ui->cxTabSheetDocs, &Tfrm_MainWindow::cxTabSheetDocsShow},
        {ui->cxTabSheetMoney, &Tfrm_MainWindow::cxTabSheetMoneyShow},
        {ui->cxTabSheetStockDoc, &Tfrm_MainWindow::cxTabSheetStockDocShow},
        {ui->cxTabSheetDirectMail, &Tfrm_MainWindow::cxTabSheetDirectMailShow},
    };
    // The hook fires on every show of the page, not just the first; the handlers themselves check
    // whether their query is still closed. The names of a structured binding are copied with
    // "handler = handler" so that the lambda owns its pointer.
    for (const auto& [page, handler] : pages)
        new EventHook(page, QEvent::Show, [this, handler = handler] { (this->*handler)(); });

    // the show commands of the periods
    const std::pair<QAbstractButton*, void (Tfrm_MainWindow::*)()> shows[] = {
        {ui->suiButton1, &Tfrm_MainWindow::suiButton1Click},
        {ui->cxButtonShowDealFromPeriod, &Tfrm_MainWindow::cxButtonShowDealFromPeriodClick},
        {ui->cxButtonShowProjectFromPeriod, &Tfrm_MainWindow::cxButtonShowProjectFromPeriodClick},
        {ui->cxButtonShowProjectStepsFromPeriod, &Tfrm_MainWindow::cxButtonShowProjectStepsFromPeriodClick},
        {ui->Button_list_docs, &Tfrm_MainWindow::Button_list_docsClick},
        {ui->Button_list_attach_file, &Tfrm_MainWindow::Button_list_attach_fileClick},
        {ui->Button_list_mony, &Tfrm_MainWindow::Button_list_monyClick},
        {ui->ButtonShowStockDocs, &Tfrm_MainWindow::ButtonShowStockDocsClick},
        {ui->Button_list_sending_emails, &Tfrm_MainWindow::Button_list_sending_emailsClick},
        {ui->suiButton4, &Tfrm_MainWindow::suiButton4Click},
    };
    // These are the same commands that PeriodLists gives as Reload, so the button, Enter in an
    // editor and a named period all load a list by one route. The lambda drops the checked flag
    // that clicked passes.
    for (const auto& [button, handler] : shows)
        connect(button, &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });

    // "Отобразить текущие проекты", a check item that acts at once
    if (auto* bar = ui->BarDockProject->findChild<QToolBar*>(QStringLiteral("dxBarProject")))
        bar->addAction(ui->cxBarEditItemShowCurrentProjects);
    // The toggled signal also fires when code changes the check state, so setting the item from
    // code after this connection writes the option to the registry as well. Setting the state it
    // already has fires nothing.
    connect(ui->cxBarEditItemShowCurrentProjects, &QAction::toggled, this,
            &Tfrm_MainWindow::cxBarEditItemShowCurrentProjectsPropertiesEditValueChanged);
}

// The common end of every named period, whether it starts from a menu, a drop-down list or the
// show of a page: it puts the period's dates into the list's editors and runs the list's reload
// command.
void Tfrm_MainWindow::RunNamedPeriod(int List, NamedPeriod Period)
{
    // The at() call throws std::out_of_range for a number outside 0 to 9; a negative one becomes a
    // huge size_t and is caught the same way.
    const TPeriodList l = PeriodLists().at(size_t(List));
    // The current day is read once, so both ends of the period are worked out from the same day
    // even if midnight passes meanwhile.
    const auto [first, last] = NamedPeriodDates(Period, Today());
    // Both editors are set before the reload, as a reload between the two would pair the new start
    // with the old end.
    l.Start->setDate(first);
    l.End->setDate(last);
    (this->*l.Reload)();
}

// Turns the selected item of a list's drop-down into a preset and runs it through the same click
// handler as the menu item. The list must have a drop-down, so Stock and Messenger are not allowed
// here.
void Tfrm_MainWindow::RunComboPeriod(int List)
{
    const TPeriodList l = PeriodLists().at(size_t(List));
    // For Steps, Files and Mails item 0 gives -1, item 1 gives 0 (today) and item 5 gives 4
    // (month). For the other lists item 0 is already today and item 4 the month. With nothing
    // selected the index is -1, which stays below zero in both cases.
    const int preset = l.Combo->currentIndex() - (l.PeriodItem ? 1 : 0);   // "Период": -1, nothing
    // Items beyond the five presets are ignored like the negative values, and the dates and rows
    // stay as they are.
    if (preset >= 0 && preset < int(l.Presets.size()))
        (this->*l.Presets[size_t(preset)])();
}

// Commits what the user typed in both editors before CheckPeriodDates looks at them; in the other
// order the check could judge dates that are no longer the ones on screen.
void Tfrm_MainWindow::PreparePeriod(QDateEdit* Start, QDateEdit* End)
{
    Start->interpretText();
    End->interpretText();
    CheckPeriodDates(Start, End);
}

// --- the named periods ---

void Tfrm_MainWindow::TodayPeriodClick() { RunNamedPeriod(Tasks, NamedPeriod::Today); }
void Tfrm_MainWindow::TomorrowPeriodClick() { RunNamedPeriod(Tasks, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::YesterdayPeriodClick() { RunNamedPeriod(Tasks, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::WeekPeriodClick() { RunNamedPeriod(Tasks, NamedPeriod::Week); }
void Tfrm_MainWindow::MonthPeriodClick() { RunNamedPeriod(Tasks, NamedPeriod::Month); }

// Each set of five handlers differs only in the list number and the period; dates and loading are
// left to RunNamedPeriod. The today handler of a set is also what the first show of a page runs.
void Tfrm_MainWindow::DealTodayPeriodClick() { RunNamedPeriod(Deals, NamedPeriod::Today); }
void Tfrm_MainWindow::DealTomorrowPeriodClick() { RunNamedPeriod(Deals, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::DealYesterdayPeriodClick() { RunNamedPeriod(Deals, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::DealWeekPeriodClick() { RunNamedPeriod(Deals, NamedPeriod::Week); }
void Tfrm_MainWindow::DealMonthPeriodClick() { RunNamedPeriod(Deals, NamedPeriod::Month); }

void Tfrm_MainWindow::TodayPeriodProcClick() { RunNamedPeriod(Projects, NamedPeriod::Today); }
void Tfrm_MainWindow::TomorrowPeriodProcClick() { RunNamedPeriod(Projects, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::YesterdayPeriodProcClick() { RunNamedPeriod(Projects, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::WeekPeriodProcClick() { RunNamedPeriod(Projects, NamedPeriod::Week); }
void Tfrm_MainWindow::MonthPeriodProcClick() { RunNamedPeriod(Projects, NamedPeriod::Month); }

// Steps have editors and a query of their own, so these handlers leave the period of the projects
// list alone, although both lists share a page.
void Tfrm_MainWindow::TodayPeriodStepsClick() { RunNamedPeriod(Steps, NamedPeriod::Today); }
void Tfrm_MainWindow::TomorrowPeriodStepsClick() { RunNamedPeriod(Steps, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::YesterdayPeriodStepsClick() { RunNamedPeriod(Steps, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::WeekPeriodStepsClick() { RunNamedPeriod(Steps, NamedPeriod::Week); }
void Tfrm_MainWindow::MonthPeriodStepsClick() { RunNamedPeriod(Steps, NamedPeriod::Month); }

// The numbers in the MenuItem names say nothing about the period or the list, and the Docs set
// skips from 1 to 4. PeriodLists ties each handler to its menu position, so a change here has to
// agree with the order there.
void Tfrm_MainWindow::MenuItem1Click() { RunNamedPeriod(Docs, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem4Click() { RunNamedPeriod(Docs, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem5Click() { RunNamedPeriod(Docs, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem6Click() { RunNamedPeriod(Docs, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem7Click() { RunNamedPeriod(Docs, NamedPeriod::Month); }

void Tfrm_MainWindow::MenuItem23Click() { RunNamedPeriod(Files, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem24Click() { RunNamedPeriod(Files, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem25Click() { RunNamedPeriod(Files, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem26Click() { RunNamedPeriod(Files, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem27Click() { RunNamedPeriod(Files, NamedPeriod::Month); }

void Tfrm_MainWindow::MenuItem8Click() { RunNamedPeriod(Money, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem9Click() { RunNamedPeriod(Money, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem10Click() { RunNamedPeriod(Money, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem11Click() { RunNamedPeriod(Money, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem12Click() { RunNamedPeriod(Money, NamedPeriod::Month); }

// Stock has no drop-down list, so these are reached from the menu on its button, and the first of
// them also from the show of the stock page.
void Tfrm_MainWindow::MenuItem13Click() { RunNamedPeriod(Stock, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem14Click() { RunNamedPeriod(Stock, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem15Click() { RunNamedPeriod(Stock, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem16Click() { RunNamedPeriod(Stock, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem17Click() { RunNamedPeriod(Stock, NamedPeriod::Month); }

void Tfrm_MainWindow::MenuItem18Click() { RunNamedPeriod(Mails, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem19Click() { RunNamedPeriod(Mails, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem20Click() { RunNamedPeriod(Mails, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem21Click() { RunNamedPeriod(Mails, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem22Click() { RunNamedPeriod(Mails, NamedPeriod::Month); }

// Messenger has neither a drop-down list nor a page hook here, so its named periods start from the
// menu on suiButton5.
void Tfrm_MainWindow::MenuItem28Click() { RunNamedPeriod(Messenger, NamedPeriod::Today); }
void Tfrm_MainWindow::MenuItem29Click() { RunNamedPeriod(Messenger, NamedPeriod::Tomorrow); }
void Tfrm_MainWindow::MenuItem30Click() { RunNamedPeriod(Messenger, NamedPeriod::Yesterday); }
void Tfrm_MainWindow::MenuItem31Click() { RunNamedPeriod(Messenger, NamedPeriod::Week); }
void Tfrm_MainWindow::MenuItem32Click() { RunNamedPeriod(Messenger, NamedPeriod::Month); }

// --- the drop-down lists ---

void Tfrm_MainWindow::ComboBoxPeriodTaskPropertiesChange() { RunComboPeriod(Tasks); }
void Tfrm_MainWindow::ComboBoxPeriodDealPropertiesChange() { RunComboPeriod(Deals); }
// Also run by both date-column selectors, the one named for the steps included, and it always
// works on the projects list. When a preset is selected, its dates replace whatever was typed in
// the project editors; with no selection nothing happens.
void Tfrm_MainWindow::ComboBoxPeriodProjectPropertiesChange() { RunComboPeriod(Projects); }
void Tfrm_MainWindow::ComboBoxPeriodProjectStepsPropertiesChange() { RunComboPeriod(Steps); }
void Tfrm_MainWindow::ComboBoxPeriodDocsPropertiesChange() { RunComboPeriod(Docs); }
void Tfrm_MainWindow::ComboBoxPeriodFilesPropertiesChange() { RunComboPeriod(Files); }
void Tfrm_MainWindow::ComboBoxPeriodMoneyPropertiesChange() { RunComboPeriod(Money); }
// Runs on any change of the index, by the user or by code. Moving to item 0 gives -1 in
// RunComboPeriod and leaves the mailings as they are.
void Tfrm_MainWindow::ComboBoxPeriodEmailsPropertiesChange() { RunComboPeriod(Mails); }

// --- the first show of the pages: a page shown again keeps its period and rows ---

void Tfrm_MainWindow::cxTabSheetTaskShow()
{
    // The test is whether the query is open, not whether it has rows: an open but empty list is
    // not loaded again. If loading fails and the query stays closed, the next show tries again.
    if (!ADOQuery_plan->active())
        TodayPeriodClick();
}

void Tfrm_MainWindow::cxTabSheetDealShow()
{
    if (!ADOQuery_Deal->active())
        DealTodayPeriodClick();
}

void Tfrm_MainWindow::cxTabSheetProjectShow()
{
    // The two lists of the page are tested separately, so one that is already open keeps its rows
    // and period while the closed one loads.
    if (!ADOQuery_select_project->active())
        TodayPeriodProcClick();
    if (!ADOQuery_StepsProjects->active())
        TodayPeriodStepsClick();
}

void Tfrm_MainWindow::cxTabSheetDocsShow()
{
    // The documents and the attached files are independent in the same way, each with its own
    // query and period.
    if (!ADOQuery_LIST_DOCUMENTS->active())
        MenuItem1Click();
    if (!ADOQuery_LIST_ATTACH_DOC->active())
        MenuItem23Click();
}

void Tfrm_MainWindow::cxTabSheetMoneyShow()
{
    if (!ADOQuery_LIST_MONY->active())
        MenuItem8Click();
}

void Tfrm_MainWindow::cxTabSheetStockDocShow()
{
    // A stock list opened earlier by its button or menu also counts as open, so its chosen period
    // survives the show.
    if (!ADOQueryStockDoc->active())
        MenuItem13Click();
}

void Tfrm_MainWindow::cxTabSheetDirectMailShow()
{
    if (!ADOQuery_SELECT_LIST_SENDING_MAILS->active())
        MenuItem18Click();
}

// --- the projects ---

QString Tfrm_MainWindow::BuildProjectFilter(int Kind)
{
    // The result is a piece of a WHERE clause: the period condition comes first, and each case
    // adds its own part with a leading AND. The caller has to bind the parameters the text names.
    QString result = QLatin1Char('\t') + ProjectPeriodConditionSql;
    switch (Kind) {
    // Projects whose state is not final. A null FINAL counts as not final, but the state row
    // itself must exist: a project with no matching state is matched neither here nor by case 2.
    case 1:
        result += QStringLiteral(" AND exists ( SELECT 1 FROM LIST_SPR_PRIZNAK_PROJECT "
                                 "WHERE LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT "
                                 "AND isnull(LIST_SPR_PRIZNAK_PROJECT.FINAL,'False') <> 'True') ");
        break;
    // The counterpart of case 1: only a state whose FINAL is 'True' passes, so a null is left out.
    case 2:
        result += QStringLiteral(" AND exists ( SELECT 1 FROM LIST_SPR_PRIZNAK_PROJECT "
                                 "WHERE LIST_SPR_PRIZNAK_PROJECT.ID_PRIZNAK_PROJECT = LIST_PROJECT_COMPANY.ID_PRIZNAK_PROJECT "
                                 "AND isnull(LIST_SPR_PRIZNAK_PROJECT.FINAL,'False')  = 'True') ");
        break;
    // Projects marked for one user, with a null MARKER_ON read as not marked. Only this case adds
    // the user parameter, so only a query built with it has that parameter to bind.
    case 3:
        // the user's id is bound by BindProjectFilter
        result += QStringLiteral(" AND (isnull(LIST_PROJECT_COMPANY.MARKER_ON,0) = 1 and "
                                 "LIST_PROJECT_COMPANY.ID_MANAGER_MARKER  = :")
                  + ProjectMarkerUserParam + QLatin1Char(')');
        break;
    // Any other kind leaves the period as the only condition.
    default:
        break;
    }
    return result;
}

void Tfrm_MainWindow::cxBarEditItemShowCurrentProjectsPropertiesEditValueChanged()
{
    const bool on = ui->cxBarEditItemShowCurrentProjects->isChecked();
    // The shared option is set first because ApplyShowCurrentProjects reads it from DataModule1
    // and not from the check item.
    DataModule1->ShowCurrentProjects = on;
    ApplyShowCurrentProjects();
    // a registry failure reaches the caller, after the option and the selector changed
    reg::Registry r(reg::Root::CurrentUser);
    if (!r.openKey(ConstantKey, true))
        throw reg::RegistryError(QStringLiteral("Не удалось открыть ключ настроек ") + ConstantKey);
    // The option is stored as 1 or 0. Since the write comes last, a failure leaves the new choice
    // in force for this session but not saved.
    r.writeInteger(QStringLiteral("ShowCurrentProjects"), on ? 1 : 0);
    r.closeKey();
}

void Tfrm_MainWindow::ApplyShowCurrentProjects()
{
    // Depends on the stored option alone, so it can be called after any change of the option,
    // whatever made it. The selector is hidden while current projects are shown.
    ui->ComboBox_d_filld_step->setVisible(!DataModule1->ShowCurrentProjects);
}
