// The list pages' filter tiles, sub-page boxes and chart tabs of the main window,
// shown offscreen and logged in against a real PostgreSQL: the tile panel per page
// (group, width, second click) and the mouse moves that close it; the page filter
// tiles (value, caption, the page's list command, the same value again, projects by
// sub-page); the counterparty scopes on a fixture (rows, the user's stored scope,
// the row kept, "Мои" in force writing nothing); "Создать фильтр"; the sub-page boxes
// and change rules; the chart tabs (level trees, bound views, the shared printer's
// chart, a level clicked) and the counts and sums of a level per page.
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "views/TileControl.h"
#include "views/menu/MenuBox.h"
#include "views/scheduler/SchedulerView.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Both users are created with this password and the admin login uses it too, so the two places
// have to keep sharing one value.
const QString Password = QStringLiteral("Пароль-1");

using testmain::RecordingWindow;


// the shared print holder as its subsystem installs it: the printer and its links
struct PrintHolder {
    // The window owns the printer object and, through it, the links: they are QObject children and
    // die with this member.
    QDialog window;
    QObject* printer = nullptr;
    // Builds the object tree by name and then registers a hook whose Global answers with this very
    // window. Code asking for the holder by its class name therefore gets the object whose
    // properties the test reads back.
    PrintHolder()
    {
        window.setObjectName(QStringLiteral("frm_PrintUtils"));
        printer = new QObject(&window);
        printer->setObjectName(QStringLiteral("dxComponentPrinter"));
        // The links carry nothing but their object names. currentLink() reads a name back, so
        // these strings must match the link column of chartTabs_data.
        for (const char* link : {"ReportLinkFullClientsChart", "ReportLinkZvonVstrChart", "ReportLinkDealChart",
                                 "ReportLinkProcessChart", "ReportLinkDocumentChart", "ReportLinkPlatiChart"})
            (new QObject(printer))->setObjectName(QLatin1String(link));
        TWindowHook hook;
        hook.Create = [] { return new QDialog; };
        // The lambda captures this, so a PrintHolder must stay where it was built while the hook
        // is installed. Use it as a local variable and don't copy it.
        hook.Global = [this]() -> QDialog* { return &window; };
        InstallWindowHook(QStringLiteral("Tfrm_PrintUtils"), hook);
    }
    // Takes the hook away before the window member is destroyed, so no later lookup gets a
    // dangling pointer. chartTabWithoutPrintHolder also depends on this, as it checks that no
    // holder is registered.
    ~PrintHolder() { RemoveWindowHook(QStringLiteral("Tfrm_PrintUtils")); }
    QString currentLink() const
    {
        // CurrentLink is read as a dynamic property. If it was never set or was cleared, the
        // variant yields a null pointer and the result is an empty string.
        auto* link = printer->property("CurrentLink").value<QObject*>();
        return link ? link->objectName() : QString();
    }
    // The chart is read from a property of the holder window, not of the printer, unlike
    // CurrentLink.
    QObject* chartView() const { return window.property("ChartView").value<QObject*>(); }
};

// Climbs from the widget itself through its parents to the nearest chart grid. The result is null
// when no ancestor is one.
views::ChartGrid* gridOf(QWidget* w)
{
    while (w && !qobject_cast<views::ChartGrid*>(w))
        w = w->parentWidget();
    return qobject_cast<views::ChartGrid*>(w);
}

// Collects one integer key per row and sorts the result, so callers compare which rows are listed
// and not their order. A NULL key would come out as 0.
QList<int> idsOf(ado::DataSet* list, const QString& key)
{
    QList<int> ids;
    list->forEachRow([&](int row) { ids << list->value(row, list->fieldIndex(key)).toInt(); });
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// One logged-in window and one database serve all the tests. The fixture rows are inserted once,
// init() puts pages, filters and panel back before each test, and a test that changes something
// else, such as the active chart level or an extra row, has to restore it itself.
class TestListPageTiles : public QObject {
    Q_OBJECT
    TMessageScript script;
    // The recording window notes list commands in ran and the views whose filter builder was asked
    // for in filtered. The tests check these two lists instead of the effects of the commands.
    RecordingWindow* mw = nullptr;
    // Settings of the database made in initTestCase: the window logs in with them, and exec()
    // takes the database name from them.
    ado::ConnectionSettings db;

    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    // Finds a descendant by object name and type. It gives null when the name is missing or
    // belongs to an object of another type; tilePanel and mouseMoveCloses use that null to find
    // out what kind of object a name stands for.
    template <class T = QWidget>
    T* child(const QString& name) const { return mw->findChild<T*>(name); }
    // Runs fixture SQL as the database owner, apart from the window's own connection. An error
    // ends the whole run through qFatal, because the expected numbers of later tests rest on these
    // rows.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // Reads the stored scope of user 10, the logged-in one, from the table with a new query, so it
    // shows what was written and not what the window remembers.
    QVariant managerScope()
    {
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(QStringLiteral("SELECT COMPANY_DATA_ID FROM MANAGERS WHERE ID_MANAGER = 10"));
        q.open();
        return q.fieldByName(QStringLiteral("COMPANY_DATA_ID")).value();
    }
    QWidget* panel() const { return ui()->_PanelMenuFiter; }
    // The filter box toggles the panel, so the panel is hidden first. That makes the click an
    // opening one whatever state the panel was in.
    void openPanel()
    {
        panel()->hide();
        ui()->box_menu_filter->click();
        QVERIFY(!panel()->isHidden());
    }
    // the page and its sub-page shown, the events of the switch handled (the lists a
    // page loads when it shows are not what the tests look at)
    void showPage(int page, QTabWidget* subPages = nullptr, int subPage = 0)
    {
        ui()->suiPageControl1->setCurrentIndex(page);
        // The page control and the search menu's page control are set to the same index, so both
        // belong to the page under test.
        ui()->PageControlSerhMenu->setCurrentIndex(page);
        // Without a sub-page control the current sub-page stays as it is; this is how page 8,
        // which subPagesOf does not cover, can be shown.
        if (subPages)
            subPages->setCurrentIndex(subPage);
        QApplication::processEvents();
        // Cleared after the events are handled, so commands started by the page switch do not
        // count as commands of the tile or box tested next.
        mw->ran.clear();
    }
    // The array is indexed by page number and holds entries for pages 0 to 5. Any other index,
    // such as 8 for analytics, would read past its end.
    QTabWidget* subPagesOf(int page) const
    {
        QTabWidget* const controls[] = {ui()->PageControlSubCompanys, ui()->PageControl_contacts, ui()->PageControlSubDeals,
                                        ui()->PageControl_progects,   ui()->PageControl_documents, ui()->PageControlSubFin};
        return controls[page];
    }
    // Pages 0, 2 and 5 have the chart right after the list, at index 1. Tasks, projects and
    // documents have another sub-page between them (calendar, steps, files), so their chart is at
    // index 2.
    int chartIndexOf(int page) const { return page == 0 || page == 2 || page == 5 ? 1 : 2; }
    // The list query of a page, in the same page order as subPagesOf and with the same limit of 0
    // to 5.
    ado::Query* listOf(int page) const
    {
        ado::Query* const lists[] = {mw->ADOQuery1,           mw->ADOQuery_plan,           mw->ADOQuery_Deal,
                                     mw->ADOQuery_select_project, mw->ADOQuery_LIST_DOCUMENTS, mw->ADOQuery_LIST_MONY};
        return lists[page];
    }
    // a page list opened on its module's base SELECT and the user's read filter
    void openList(ado::Query* list, int module, const QString& order)
    {
        // The text is put together from the module's SELECT, the user's read filter and the ORDER
        // BY, joined by line breaks so that the parts cannot run together. The order is a
        // parameter because the deal sums chart takes its categories in row order.
        list->close();
        list->setSql(mw->LoadModuleMainSql(module, list) + QLatin1Char('\n') + DataModule1->ReadFilterOf(module)
                     + QStringLiteral("\nORDER BY ") + order);
        list->open();
    }
    // Parks the mouse on the header, away from the lists, charts and tiles, so a test does not
    // start with it where the previous one left it.
    void moveAway() { QTest::mouseMove(ui()->GroupBoxNameOfModule, QPoint(5, 5)); }

private Q_SLOTS:
    // The order matters: the users, rights and rows must be in the database before the window logs
    // in, since the login is made as one of these users.
    void initTestCase()
    {
        // Otherwise Qt would quit the application when its last visible window closes, and the
        // tests show and hide windows while they run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // User 10 is the one who logs in and user 11 is the other person. The expected counts, own
        // rows and favourites below all depend on these two numbers.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("user11"), Password);
        testmain::addGroupRights(db.database);
        // counterparties: kinds, the user's own and another's, one added today, one favourite
        exec("INSERT INTO VID_COMPANY (ID_VID_COMPANY, DISCRIPTION) VALUES (1, 'Клиент'), (2, 'Поставщик')"
             " ON CONFLICT (ID_VID_COMPANY) DO UPDATE SET DISCRIPTION = EXCLUDED.DISCRIPTION");
        // The rows are chosen so that the scopes differ: 1 and 3 belong to user 10, only 1 is
        // dated today, and 4 has no kind, which gives the empty category of the kind chart. Old
        // dates on the rest keep them out of the "today" scope.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT) VALUES "
             "(1, 'Альфа', 10, 1, localtimestamp), (2, 'Бета', 11, 1, '2020-01-01'), (3, 'Гамма', 10, 2, '2020-01-01'), "
             "(4, 'Дельта', 11, NULL, '2020-01-01'), (5, 'Эпсилон', 11, 1, '2020-01-01')");
        // The second favourite belongs to user 11. It must not appear in the list of user 10,
        // whose favourites scope is expected to hold counterparty 2 alone.
        exec("INSERT INTO LIST_FAVORITES_COMPANY (ID_MANAGER, ID_COMPANY) VALUES (10, 2), (11, 3)");
        // the rows of the other pages
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT) VALUES "
             "(101, 1, 11, now()), (102, 1, 10, now()), (103, 2, 10, now())");
        // The lowest deal number belongs to user 11, so row order and alphabetical order of the
        // responsibles differ. The sums are 0.05 for user 11 and 100.10 + 200.25 = 300.35 for user
        // 10.
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, SUMMA) VALUES "
             "(201, 1, 11, 0.05), (202, 1, 10, 100.10), (203, 2, 10, 200.25)");
        // The responsible of a project is taken from ID_MANAGER_VED here: two projects for user 10
        // and one for user 11.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_MANAGER_VED) VALUES "
             "(301, 1, 11), (302, 1, 10), (303, 2, 10)");
        // All three documents have manager 10 but the executors are 10, 11 and 11. The chart by
        // executor therefore gives 1 and 2, while counting by manager would give a single 3.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE) VALUES "
             "(401, 1, 10, 10), (402, 1, 10, 11), (403, 2, 10, 11)");
        // ID_NAPR 1 stands for income and 2 for expense in the expected charts: income is 1000.50
        // + 0.25 = 1000.75, expense 300, and the signed total 700.75.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, ID_NAPR, SUM_RUB) VALUES "
             "(501, 1, 10, 2, 300), (502, 1, 10, 1, 1000.50), (503, 2, 10, 1, 0.25)");

        mw = testmain::newLoggedInWindows<RecordingWindow>(db, QStringLiteral("admin"), Password);
        // The fixture gives its "own" rows to number 10, so the login must have resolved to that
        // number before anything else is worth checking.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // A fixed size keeps the layout, and with it the mouse positions and the saved pictures,
        // the same from run to run.
        mw->resize(1366, 860);
        mw->show();
        // Later tests send mouse events and ask isVisible(), which need a window that is really on
        // the screen, even an offscreen one.
        QVERIFY(QTest::qWaitForWindowExposed(mw));
    }
    void cleanupTestCase()
    {
        // The window goes first, because its lists work over the connection of the global data
        // module that is deleted last.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        mw->ran.clear();
        mw->filtered.clear();
        // Zero is the value of the "all" tile for tasks. All six filters start from it, so a value
        // left by an earlier tile cannot leak into the next test.
        mw->TaskListFilter = mw->DealListFilter = mw->ProjectListFilter = mw->ProjectStepListFilter = 0;
        mw->DocumentListFilter = mw->PaymentListFilter = 0;
        // showPage(0) below gets no sub-page control and would leave the sub-pages alone, so all
        // six are put back on their lists here.
        for (int page = 0; page < 6; ++page)
            subPagesOf(page)->setCurrentIndex(0);
        showPage(0);
        panel()->hide();
        moveAway();
    }
    // Qt Test calls this after each test row, also after a failed one, so the message script does
    // not stay installed between tests.
    void cleanup() { InstallMessageScript(nullptr); }

    // --- the tile panel ---

    // The header's filter box (or its picture, its caption, the bar's "  Показать")
    // shows the page's tiles alone, the forgotten groups hidden, in a panel 700 wide
    // (deals 800, documents 900); a second click closes it. Other pages leave the
    // groups and the width as they were.
    void tilePanel_data()
    {
        QTest::addColumn<int>("page");
        // The opener is the object name of either a widget to be clicked or an action to be
        // triggered; the test finds out which.
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("width");
        QTest::newRow("counterparties, the box") << 0 << "box_menu_filter" << "TileControlGroupCompanys" << 700;
        QTest::newRow("tasks, the caption") << 1 << "LabelNameOfFilter" << "TileControlGroupTask" << 700;
        QTest::newRow("deals, the first picture") << 2 << "Image15" << "TileControlGroupDeal" << 800;
        QTest::newRow("projects, the second picture") << 3 << "Image17" << "TileControlGroupProcess" << 700;
        QTest::newRow("documents, the bar button") << 4 << "BarSubItemShowCompanys2" << "TileControlGroupDocs" << 900;
        QTest::newRow("finance") << 5 << "box_menu_filter" << "TileControlGroupFin" << 700;
        // analytics: what the deals page left
        QTest::newRow("analytics") << 8 << "BarSubItemShowCompanys2" << "TileControlGroupDeal" << 800;
    }
    void tilePanel()
    {
        QFETCH(int, page);
        QFETCH(QString, opener);
        QFETCH(QString, group);
        QFETCH(int, width);
        // what an earlier opening left: the deals group, the forgotten groups shown
        showPage(2);
        // Two clicks on the deals page: the first one sets the deals group and the width of 800,
        // the second closes the panel. The analytics row expects to find exactly these two values
        // again.
        ui()->box_menu_filter->click();
        ui()->box_menu_filter->click();
        // Shown on purpose, so the check below can notice that opening the panel hides them again.
        ui()->TileControlGroupFogoten1->show();
        ui()->TileControlGroupFogoten2->show();
        showPage(page);
        // Looks for an action of that name first and otherwise clicks the widget. The same lambda
        // opens and closes, which shows that each opener toggles the panel.
        auto open = [&] {
            if (auto* action = child<QAction>(opener))
                action->trigger();
            else
                QTest::mouseClick(child(opener), Qt::LeftButton);
        };
        open();
        QVERIFY(!panel()->isHidden());
        // The new width reaches the panel through layout events, so they are handled before it is
        // measured.
        QApplication::processEvents();
        QCOMPARE(panel()->width(), width);
        // isHidden() tells a group's own state, whatever its parents' visibility. Exactly the
        // group named in the row may be unhidden.
        for (views::TileGroup* g : ui()->TileControlFilterMenu->groups())
            QCOMPARE(!g->isHidden(), g->objectName() == group);
        // Pictures are saved for the two pages whose panel is wider than 700.
        if (page == 2 || page == 4)
            testenv::grabTo(mw, QStringLiteral("main_filter_panel_page%1.png").arg(page));
        open();
        QVERIFY(panel()->isHidden());
    }

    // Moving the mouse over a page list, the listed charts, the tasks' level tree, the
    // icon column or the scheduler closes the panel; over the tiles it stays open.
    void mouseMoveCloses_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("closes");
        QTest::newRow("counterparty list") << 0 << 0 << "dxDBGrid1DBBandedTableView1" << true;
        QTest::newRow("task list") << 1 << 0 << "dxDBGrid2DBBandedTableView1" << true;
        QTest::newRow("deals list") << 2 << 0 << "cxGridDBBandedTableViewDeal" << true;
        QTest::newRow("projects list") << 3 << 0 << "DBGrid_PROGECTSDBBandedTableView1" << true;
        QTest::newRow("project steps") << 3 << 1 << "cxGridDBBandedTableView1" << true;
        QTest::newRow("documents") << 4 << 0 << "GridDBBandedTableView_DOCS" << true;
        QTest::newRow("attached files") << 4 << 1 << "GridDBBandedTableView_attach_doc" << true;
        QTest::newRow("payments") << 5 << 0 << "GridDBBandedTableViewMONY" << true;
        QTest::newRow("first counterparty chart") << 0 << 1 << "GridForChartCompanysView1" << true;
        QTest::newRow("last counterparty chart") << 0 << 1 << "GridForChartCompanysView11" << true;
        // An inner chart of the same grid leaves the panel open: of the counterparty charts tried
        // here, the first and the last close it.
        QTest::newRow("another counterparty chart") << 0 << 1 << "GridForChartCompanysView2" << false;
        QTest::newRow("first task chart") << 1 << 2 << "cxGrid2DBChartView1" << true;
        QTest::newRow("task level tree") << 1 << 2 << "tv_levels_task" << true;
        // Unlike the tasks' tree above, the deals' tree does not close the panel.
        QTest::newRow("deals level tree") << 2 << 1 << "TreeViewLevelsDeals" << false;
        QTest::newRow("icon column") << 1 << 0 << "box_menu_deals" << true;
        QTest::newRow("scheduler") << 1 << 1 << "cxScheduler1" << true;
        QTest::newRow("the tiles") << 0 << 0 << "TileControlItemCompanysAll" << false;
    }
    void mouseMoveCloses()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QString, over);
        QFETCH(bool, closes);
        showPage(page, subPagesOf(page), subPage);
        openPanel();
        QApplication::processEvents();
        // The name may stand for a view object and not for the widget that gets the mouse. The
        // typed lookups come first and give null for other types; the plain widget lookup is the
        // last resort.
        QWidget* target = nullptr;
        // In Qt's scroll areas the mouse events arrive at the viewport, so the table and the tree
        // are entered through it.
        if (auto* view = child<grid::TableView>(over))
            target = view->tableWidget()->viewport();
        else if (auto* tree = child<QTreeWidget>(over))
            target = tree->viewport();
        else if (auto* scheduler = child<views::SchedulerView>(over))
            target = scheduler->content();
        else if (auto* chart = child<views::ChartView>(over)) {
            // A chart can be hit only while its level is the active one. The level number is the
            // chart's position in the grid's views, so the last counterparty chart of 11 gets
            // level 10.
            gridOf(chart)->setActiveLevel(gridOf(chart)->views().indexOf(chart));
            QApplication::processEvents();
            target = chart;
        } else
            target = child(over);
        // Without this check a row that expects the panel to stay open would pass just because its
        // target was not on the screen.
        QVERIFY2(target && target->isVisible(), qPrintable(over));
        // The second move goes 3 pixels further in both directions, so at least one real change of
        // position happens even if the mouse already stood at the centre.
        QTest::mouseMove(target, target->rect().center());
        QTest::mouseMove(target, target->rect().center() + QPoint(3, 3));
        QCOMPARE(panel()->isHidden(), closes);
        // init() does not reset the active chart level, so the counterparties' grid is put back
        // here.
        ui()->GridForChartCompanys->setActiveLevel(0);
    }

    // --- the filter tiles ---

    // A tile closes the panel, stores its value in the page's filter, names it in the
    // header and reruns the page's list; the same tile again reruns it again.
    void filterTiles_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("tile");
        // The name of the filter that must change, as a key of the map in filterTiles.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("command");
        QTest::newRow("tasks hot") << 1 << 0 << "TileControlFilterMenuItem26" << "TaskListFilter" << 3 << "Горящие"
                                   << "BuildTaskFilter";
        QTest::newRow("tasks all") << 1 << 0 << "TileControlFilterMenuItemTaskAll" << "TaskListFilter" << 0
                                   << "Все доступные" << "BuildTaskFilter";
        QTest::newRow("tasks not done") << 1 << 0 << "TileControlFilterMenuItem1" << "TaskListFilter" << 1
                                        << "Невыполненные задачи" << "BuildTaskFilter";
        QTest::newRow("deals refused") << 2 << 0 << "TileControlFilterMenuItem8" << "DealListFilter" << 3 << "Отказы"
                                       << "cxButtonShowDealFromPeriodClick";
        QTest::newRow("deals marked") << 2 << 0 << "TileControlFilterMenuItem27" << "DealListFilter" << 4
                                      << "Избранные сделки" << "cxButtonShowDealFromPeriodClick";
        QTest::newRow("projects closed") << 3 << 0 << "TileControlFilterMenuItem11" << "ProjectListFilter" << 2
                                         << "Закрытые заказы" << "cxButtonShowProjectFromPeriodClick";
        // The same tile as in the row before, but on the steps sub-page: it writes the steps'
        // filter and runs the steps' list.
        QTest::newRow("steps closed") << 3 << 1 << "TileControlFilterMenuItem11" << "ProjectStepListFilter" << 2
                                      << "Закрытые заказы" << "cxButtonShowProjectStepsFromPeriodClick";
        QTest::newRow("steps marked") << 3 << 1 << "TileControlFilterMenuItem12" << "ProjectStepListFilter" << 3
                                      << "Избранные заказы" << "cxButtonShowProjectStepsFromPeriodClick";
        QTest::newRow("documents mine") << 4 << 0 << "TileControlFilterMenuItem18" << "DocumentListFilter" << 3
                                        << "Мои документы" << "Button_list_docsClick";
        // From the files sub-page the tile still sets the document filter and reruns the document
        // list, not the list of files.
        QTest::newRow("documents from the files tab") << 4 << 1 << "TileControlFilterMenuItem16" << "DocumentListFilter"
                                                      << 1 << "Открытые документы" << "Button_list_docsClick";
        QTest::newRow("payments paid") << 5 << 0 << "TileControlFilterMenuItem22" << "PaymentListFilter" << 3
                                       << "Оплаченные" << "Button_list_monyClick";
        QTest::newRow("payments expense") << 5 << 0 << "TileControlFilterMenuItem21" << "PaymentListFilter" << 2
                                          << "Расходы" << "Button_list_monyClick";
    }
    void filterTiles()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QString, tile);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(QString, caption);
        QFETCH(QString, command);
        // Pointers to all six filters of the window, so one loop can check both the filter that
        // must change and the five that must not.
        const std::map<QString, int*> fields = {
            {"TaskListFilter", &mw->TaskListFilter},         {"DealListFilter", &mw->DealListFilter},
            {"ProjectListFilter", &mw->ProjectListFilter},   {"ProjectStepListFilter", &mw->ProjectStepListFilter},
            {"DocumentListFilter", &mw->DocumentListFilter}, {"PaymentListFilter", &mw->PaymentListFilter}};
        for (const auto& [name, f] : fields)
            *f = 7;   // no filter's value: only the tile's field changes
        showPage(page, subPagesOf(page), subPage);
        // A dash is none of the expected captions, so the check below proves that the tile wrote
        // the text.
        ui()->LabelNameOfFilter->setText(QStringLiteral("—"));
        // The second round clicks the tile whose value is already in force. ran is not cleared in
        // between, so it must hold the command once after round 1 and twice after round 2.
        for (int round = 1; round <= 2; ++round) {
            openPanel();
            child<views::TileItem>(tile)->click();
            QVERIFY(panel()->isHidden());
            for (const auto& [name, f] : fields)
                QCOMPARE(*f, name == field ? value : 7);
            QCOMPARE(ui()->LabelNameOfFilter->text(), caption);
            QCOMPARE(mw->ran, QStringList(round, command));
        }
        // A value tile must not open the filter builder.
        QVERIFY(mw->filtered.isEmpty());
        if (page == 3) {
            // back on the other sub-page the header names that sub-page's filter
            (subPage == 1 ? mw->ProjectListFilter : mw->ProjectStepListFilter) = 1;
            // After a click on the steps (sub-page 1) the projects' filter is set to 1 and the
            // projects are shown. The steps' filter still holds its tile's value, so a caption
            // taken from the wrong filter would read differently.
            ui()->PageControl_progects->setCurrentIndex(subPage == 1 ? 0 : 1);
            mw->UpdateFilterCaption();
            QCOMPARE(ui()->LabelNameOfFilter->text(), QStringLiteral("Незакрытые заказы"));
        }
    }

    // "Создать фильтр" opens the builder of the page's grid view and leaves the panel open.
    void createFilterTiles_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("view");
        QTest::newRow("counterparties") << 0 << 0 << "TileControlItemCompanysChart" << "dxDBGrid1DBBandedTableView1";
        QTest::newRow("tasks") << 1 << 0 << "TileControlFilterMenuItem4" << "dxDBGrid2DBBandedTableView1";
        QTest::newRow("deals") << 2 << 0 << "TileControlItemDealChart" << "cxGridDBBandedTableViewDeal";
        // The builder gets the view of the projects list even while the steps are shown.
        QTest::newRow("projects, on the steps") << 3 << 1 << "TileControlItemProcessChart"
                                                << "DBGrid_PROGECTSDBBandedTableView1";
        QTest::newRow("documents") << 4 << 0 << "TileControlFilterMenuItemCharDoc" << "GridDBBandedTableView_DOCS";
        QTest::newRow("attached files") << 4 << 1 << "TileControlFilterMenuItemCharDoc"
                                        << "GridDBBandedTableView_attach_doc";
        // On the documents' chart the tile takes the view of the attached files, as it does on the
        // files sub-page. Of the three sub-pages, only the list gives the view of the documents.
        QTest::newRow("documents chart") << 4 << 2 << "TileControlFilterMenuItemCharDoc"
                                         << "GridDBBandedTableView_attach_doc";
        QTest::newRow("payments") << 5 << 0 << "TileControlItemFinChart" << "GridDBBandedTableViewMONY";
    }
    void createFilterTiles()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QString, tile);
        QFETCH(QString, view);
        showPage(page, subPagesOf(page), subPage);
        openPanel();
        child<views::TileItem>(tile)->click();
        // One click asks for one builder and runs no list command; ran is checked for that below.
        QCOMPARE(mw->filtered.size(), 1);
        QCOMPARE(mw->filtered[0]->objectName(), view);
        QVERIFY(!panel()->isHidden());
        QVERIFY(mw->ran.isEmpty());
        // the counterparties' bar command is the same command
        if (page == 0) {
            // The second entry in filtered comes from the bar command and must be the same view
            // object as the tile's.
            ui()->dxBarButton106->trigger();
            QCOMPARE(mw->filtered.size(), 2);
            QCOMPARE(mw->filtered[1], mw->dxDBGrid1DBBandedTableView1);
        }
    }

    // --- the counterparty scopes ---

    // A scope tile closes the panel; a scope not yet in force is stored for the user,
    // its rows listed and the current counterparty kept where the new list has it; the
    // scope in force does nothing.
    void companyScopes_data()
    {
        QTest::addColumn<QString>("tile");
        // The scope in force before the click; the row is "in force" when it equals the after
        // column.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("standOn");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<int>>("rows");
        // The counterparty expected to be current after the click. With -1 the position is not
        // checked, because the old row is not in the new list.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("caption");
        QTest::newRow("today") << "TileControlItemCompanysToDay" << 3 << 1 << 1 << QList<int>{1} << 1
                               << "Добавленные сегодня";
        QTest::newRow("favourites") << "TileControlItemCompanysFavorit" << 3 << 2 << 2 << QList<int>{2} << 2
                                    << "Избранные компании";
        QTest::newRow("mine, the row kept") << "TileControlItemCompanyOnlyMy" << 3 << 3 << 4 << QList<int>{1, 3} << 3
                                            << "Мои компании";
        // Counterparty 5 belongs to user 11, so it drops out of the own list {1, 3} and there is
        // no row to return to.
        QTest::newRow("mine, the row gone") << "TileControlItemCompanyOnlyMy" << 3 << 5 << 4 << QList<int>{1, 3} << -1
                                            << "Мои компании";
        QTest::newRow("all") << "TileControlItemCompanysAll" << 4 << 3 << 3 << QList<int>{1, 2, 3, 4, 5} << 3
                             << "Все доступные";
        // in force: no write, no reload, no caption
        QTest::newRow("mine in force") << "TileControlItemCompanyOnlyMy" << 4 << 3 << 4 << QList<int>{1, 3} << 3 << "—";
        QTest::newRow("all in force") << "TileControlItemCompanysAll" << 3 << 3 << 3 << QList<int>{1, 2, 3, 4, 5} << 3
                                      << "—";
    }
    void companyScopes()
    {
        QFETCH(QString, tile);
        QFETCH(int, before);
        QFETCH(int, standOn);
        QFETCH(int, after);
        QFETCH(QList<int>, rows);
        QFETCH(int, current);
        QFETCH(QString, caption);
        // No tile in these tests stores 9. If it is still there after the click, nothing was
        // written; any write would replace it.
        exec("UPDATE MANAGERS SET COMPANY_DATA_ID = 9 WHERE ID_MANAGER = 10");
        // Sets the scope in memory and loads the matching rows, without going through a tile, so
        // the stored 9 remains untouched.
        mw->CompanyDataScope = before;
        mw->ReloadCompanyList(mw->ADOQuery1, before);
        mw->ADOQuery1->open();
        // The starting row must exist in the old list, or the later check of the kept row would
        // say nothing.
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), standOn));
        ui()->LabelNameOfFilter->setText(QStringLiteral("—"));
        const bool inForce = before == after;
        // a row added meanwhile shows only when the list is reloaded
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_VID_COMPANY, DATA_INPUT) "
             "VALUES (6, 'Зета', 10, 1, localtimestamp)");
        openPanel();
        child<views::TileItem>(tile)->click();
        // Removed before the first check, so a failure cannot leave the row to other tests. The
        // list loaded by the click still holds it, and the expected rows below count on that.
        exec("DELETE FROM COMPANY WHERE ID_COMPANY = 6");
        QVERIFY(panel()->isHidden());
        QCOMPARE(mw->CompanyDataScope, after);
        QCOMPARE(managerScope(), inForce ? QVariant(9) : QVariant(after));
        QList<int> expected = rows;
        // Counterparty 6 belongs to user 10 and was added today but is nobody's favourite. It
        // shows in scopes 1, 3 and 4 and not in 2: "today" gives {1, 6}, favourites stay {2}. With
        // the scope in force no reload happens, so it is missing there too.
        if (!inForce && (after == 1 || after == 3 || after == 4))
            expected << 6;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(idsOf(mw->ADOQuery1, QStringLiteral("ID_COMPANY")), expected);
        if (current > 0)
            QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), current);
        QCOMPARE(ui()->LabelNameOfFilter->text(), caption);
        // Changing the scope must not bring up a message.
        QVERIFY(script.said.empty());
    }

    // The scope commands of the page do the same, without touching the panel.
    void scopeCommands()
    {
        // Starts from 3 so that each of the three commands changes the scope (3 to 1, 1 to 2, 2 to
        // 3); a scope already in force would be ignored and nothing written.
        mw->CompanyDataScope = 3;
        mw->cxButtonFilterCompanyAddedTodayClick();
        QCOMPARE(mw->CompanyDataScope, 1);
        QCOMPARE(managerScope(), QVariant(1));
        QCOMPARE(ui()->LabelNameOfFilter->text(), QStringLiteral("Добавленные сегодня"));
        mw->cxButtonFilterCompanyFavoritesClick();
        QCOMPARE(idsOf(mw->ADOQuery1, QStringLiteral("ID_COMPANY")), QList<int>{2});
        mw->cxButtonFilterCompanyAllClick();
        QCOMPARE(managerScope(), QVariant(3));
        QCOMPARE(ui()->LabelNameOfFilter->text(), QStringLiteral("Все доступные"));
        // init() hid the panel, and none of the commands may have opened it.
        QVERIFY(panel()->isHidden());
    }

    // Emptying the search text while a keyword search is applied clears the search;
    // any other change, or emptying it without a search, does nothing here.
    void searchTextEmptied_data()
    {
        QTest::addColumn<bool>("searching");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("emptied while searching") << true << "Альфа" << "" << QStringList{"suiEdit1PropertiesButtonClick 0"};
        QTest::newRow("emptied, no search") << false << "Альфа" << "" << QStringList{};
        QTest::newRow("changed while searching") << true << "Альфа" << "Аль" << QStringList{};
    }
    void searchTextEmptied()
    {
        QFETCH(bool, searching);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, ran);
        ui()->suiEdit1->setText(from);
        // The text and the search mark are set before ran is cleared, so only the change to the
        // new text is recorded.
        ui()->CheckBox_filtr->setChecked(searching);
        mw->ran.clear();
        ui()->suiEdit1->setText(to);
        QCOMPARE(mw->ran, ran);
        // The mark goes off before the text is cleared. The other way round, emptying the text
        // would run the clearing command once more.
        ui()->CheckBox_filtr->setChecked(false);
        ui()->suiEdit1->clear();
    }

    // --- sub-page boxes ---

    void subPageBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("index");
        QTest::newRow("counterparties chart") << "box_menu_chart1" << "PageControlSubCompanys" << 1;
        QTest::newRow("counterparties list") << "box_menu_tab1" << "PageControlSubCompanys" << 0;
        QTest::newRow("tasks chart") << "box_menu_chart2" << "PageControl_contacts" << 2;
        QTest::newRow("tasks calendar") << "box_menu_chartCalendar" << "PageControl_contacts" << 1;
        QTest::newRow("tasks list") << "box_menu_tab2" << "PageControl_contacts" << 0;
        QTest::newRow("deals chart") << "box_menu_chart3" << "PageControlSubDeals" << 1;
        QTest::newRow("deals list") << "box_menu_tab3" << "PageControlSubDeals" << 0;
        QTest::newRow("projects chart") << "box_menu_chart4" << "PageControl_progects" << 2;
        QTest::newRow("projects list") << "box_menu_tab4" << "PageControl_progects" << 0;
        QTest::newRow("documents chart") << "box_menu_chart5" << "PageControl_documents" << 2;
        QTest::newRow("documents files") << "box_menu_chartFile" << "PageControl_documents" << 1;
        QTest::newRow("documents list") << "box_menu_tab5" << "PageControl_documents" << 0;
        QTest::newRow("documents list from the files") << "box_menu_tab_file" << "PageControl_documents" << 0;
        QTest::newRow("finance chart") << "box_menu_chart6" << "PageControlSubFin" << 1;
        QTest::newRow("finance list") << "box_menu_tab6" << "PageControlSubFin" << 0;
    }
    void subPageBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, control);
        QFETCH(int, index);
        auto* pages = child<QTabWidget>(control);
        // Starts on a different sub-page, 1 for a box that leads to 0 and otherwise 0, so the
        // click has to move the pages to pass.
        pages->setCurrentIndex(index == 0 ? 1 : 0);
        child<views::MenuBox>(box)->click();
        QCOMPARE(pages->currentIndex(), index);
    }

    // The search boxes run their page's list.
    void searchBoxes()
    {
        for (const char* box : {"box_menu_search2", "box_menu_search3", "box_menu_search4", "box_menu_search4_1",
                                "box_menu_search5", "box_menu_search5_1", "box_menu_search6", "box_menu_search8"})
            child<views::MenuBox>(QLatin1String(box))->click();
        // The whole recorded list is compared, so each box must run exactly one command, in click
        // order. The boxes ending in _1 belong to the second lists of their pages, the project
        // steps and the attached files.
        QCOMPARE(mw->ran, (QStringList{"suiButton1Click", "cxButtonShowDealFromPeriodClick",
                                       "cxButtonShowProjectFromPeriodClick", "cxButtonShowProjectStepsFromPeriodClick",
                                       "Button_list_docsClick", "Button_list_attach_fileClick", "Button_list_monyClick",
                                       "Button_list_sending_emailsClick"}));
    }

    // The counterparties, deals and finance pages: the chart binds its views, the list
    // unbinds them (the deals' "Сумма по ответственным" stays bound); the bar offers the
    // other sub-page only; the counterparties' search controls follow the list; the
    // deals and finance pages close the tile panel.
    void subPageRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("listBox");
        QTest::addColumn<QString>("chartBox");
        QTest::addColumn<int>("views");
        // How many views still have a data source after going back to the list.
        QTest::addColumn<int>("staysBound");
        QTest::newRow("counterparties") << 0 << "box_menu_tab1" << "box_menu_chart1" << 11 << 0;
        QTest::newRow("deals") << 2 << "box_menu_tab3" << "box_menu_chart3" << 12 << 1;
        QTest::newRow("finance") << 5 << "box_menu_tab6" << "box_menu_chart6" << 14 << 0;
    }
    void subPageRules()
    {
        QFETCH(int, page);
        QFETCH(QString, listBox);
        QFETCH(QString, chartBox);
        QFETCH(int, views);
        QFETCH(int, staysBound);
        // ChartTab gathers the parts of a page's chart: grid, tree, sheet and data source. One
        // test can therefore serve all the pages.
        const Tfrm_MainWindow::TChartTab tab = mw->ChartTab(page);
        QCOMPARE(tab.grid->levelCount(), views);
        showPage(page);
        // A box is taken out of the bar by a maximum width of 0 and offered with 112, so the width
        // is checked here and not the visibility.
        QCOMPARE(child(listBox)->maximumWidth(), 0);
        QCOMPARE(child(chartBox)->maximumWidth(), 112);
        // The panel is opened before each switch, because only an open panel can show whether the
        // switch closes it: it stays open on page 0 and closes on pages 2 and 5.
        openPanel();
        child<views::MenuBox>(chartBox)->click();
        QApplication::processEvents();
        QCOMPARE(child(listBox)->maximumWidth(), 112);
        QCOMPARE(child(chartBox)->maximumWidth(), 0);
        for (views::ChartView* v : tab.grid->views())
            QCOMPARE(v->dataSource(), tab.source);
        // The search controls vanish with the chart on the counterparties page alone; the deals
        // and finance charts leave them shown.
        QCOMPARE(ui()->suiComboBox1->isHidden(), page == 0);
        QCOMPARE(ui()->suiEdit1->isHidden(), page == 0);
        QCOMPARE(panel()->isHidden(), page != 0);
        openPanel();
        child<views::MenuBox>(listBox)->click();
        QApplication::processEvents();
        QCOMPARE(child(listBox)->maximumWidth(), 0);
        QCOMPARE(child(chartBox)->maximumWidth(), 112);
        int bound = 0;
        // Adds 1 for each view that still has a source. Back on the list the sum is 0, or 1 for
        // the deals.
        for (views::ChartView* v : tab.grid->views())
            bound += v->dataSource() != nullptr;
        QCOMPARE(bound, staysBound);
        // The count alone would not tell which view stayed bound: it must be the last one, level
        // 11 of the deals' 12.
        if (staysBound)
            QCOMPARE(tab.grid->views().last()->dataSource(), mw->DataSource_Deal);
        QVERIFY(!ui()->suiComboBox1->isHidden());
        QVERIFY(!ui()->suiEdit1->isHidden());
        QCOMPARE(panel()->isHidden(), page != 0);
        // On the counterparties page the panel is still open at this point.
        panel()->hide();
    }

    // --- chart tabs ---

    // Showing a chart tab fills its level tree (one node per level, in order), binds
    // its views to the page's list, makes the page's link the shared printer's current
    // one and its focused view the printer's chart; a node clicked activates its level
    // and makes it the printer's chart. Without the print holder nothing fails.
    void chartTabs_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("levels");   // first and last captions
        QTest::addColumn<int>("nodes");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("clicked");
        QTest::newRow("counterparties") << 0 << QStringList{"Тип контрагента", "Категория контрагента"} << 11
                                        << "ReportLinkFullClientsChart" << 3;
        QTest::newRow("tasks") << 1 << QStringList{"Ответственный", "День недели"} << 7 << "ReportLinkZvonVstrChart" << 6;
        QTest::newRow("deals") << 2 << QStringList{"Ответственный", "Сумма по ответственным"} << 12
                               << "ReportLinkDealChart" << 11;
        QTest::newRow("projects") << 3 << QStringList{"Ответственный", "Контрагент"} << 4 << "ReportLinkProcessChart"
                                  << 2;
        QTest::newRow("documents") << 4 << QStringList{"Ответственный", "Отдел"} << 5 << "ReportLinkDocumentChart" << 1;
        QTest::newRow("finance, Агент") << 5 << QStringList{"Направление средств", "Город"} << 14
                                        << "ReportLinkPlatiChart" << 10;
    }
    void chartTabs()
    {
        QFETCH(int, page);
        QFETCH(QStringList, levels);
        QFETCH(int, nodes);
        QFETCH(QString, link);
        QFETCH(int, clicked);
        // Must exist before the tab is shown, since showing it is what sets the link and the
        // chart. As a local it also unregisters itself when a check fails and the test returns
        // early.
        PrintHolder printer;
        const Tfrm_MainWindow::TChartTab tab = mw->ChartTab(page);
        // Emptied first, so the nodes counted below come from this showing of the tab.
        tab.tree->clear();
        showPage(page, subPagesOf(page), chartIndexOf(page));
        QVERIFY(tab.sheet->isVisible());
        QCOMPARE(tab.tree->topLevelItemCount(), nodes);
        QCOMPARE(tab.tree->topLevelItem(0)->text(0), levels.first());
        QCOMPARE(tab.tree->topLevelItem(nodes - 1)->text(0), levels.last());
        QStringList captions;
        for (int i = 0; i < nodes; ++i)
            captions << tab.tree->topLevelItem(i)->text(0);
        // Node n must stand for level n, because a click on a node activates the level with the
        // same number.
        QCOMPARE(captions, tab.grid->levelCaptions());
        for (views::ChartView* v : tab.grid->views()) {
            QCOMPARE(v->dataSource(), tab.source);
            QVERIFY(v->toolboxVisible());
        }
        QCOMPARE(printer.currentLink(), link);
        QCOMPARE(printer.chartView(), static_cast<QObject*>(tab.grid->focusedView()));
        if (page == 5)
            QCOMPARE(tab.tree->topLevelItem(clicked)->text(0), QStringLiteral("Агент"));

        // nothing selected: a click changes nothing
        const int active = tab.grid->activeLevel();
        // Qt keeps the current item and the selection separately, so both are cleared. The click
        // lands 3 pixels above the bottom edge of the tree, and the active level must remain what
        // it was.
        tab.tree->setCurrentItem(nullptr);
        tab.tree->clearSelection();
        QTest::mouseClick(tab.tree->viewport(), Qt::LeftButton, {}, QPoint(5, tab.tree->viewport()->height() - 3));
        QCOMPARE(tab.grid->activeLevel(), active);
        // a node clicked: its level, the printer's chart
        printer.printer->setProperty("CurrentLink", QVariant());
        QTreeWidgetItem* node = tab.tree->topLevelItem(clicked);
        // visualItemRect() gives viewport coordinates, so a node far down, such as number 11 of
        // the deals, has to be scrolled into view before it is clicked.
        tab.tree->scrollToItem(node);
        QTest::mouseClick(tab.tree->viewport(), Qt::LeftButton, {}, tab.tree->visualItemRect(node).center());
        QCOMPARE(tab.grid->activeLevel(), clicked);
        QCOMPARE(printer.chartView(), static_cast<QObject*>(tab.grid->levelView(clicked)));
        QVERIFY(printer.currentLink().isEmpty());   // a node sets the chart only
        // The level is reset here because init() puts back the sub-pages but not the levels.
        tab.grid->setActiveLevel(0);
        subPagesOf(page)->setCurrentIndex(0);
    }

    void chartTabWithoutPrintHolder()
    {
        // A precondition: with a holder left registered, this test would not cover the case it is
        // for.
        QVERIFY(!WindowGlobal(QStringLiteral("Tfrm_PrintUtils")));
        showPage(5, ui()->PageControlSubFin, 1);
        QCOMPARE(ui()->TreeViewLevelsFin->topLevelItemCount(), 14);
        // The node is made current and the handler called directly, so this covers the handler's
        // path without a print holder and not the mouse.
        ui()->TreeViewLevelsFin->setCurrentItem(ui()->TreeViewLevelsFin->topLevelItem(2));
        mw->TreeViewLevelsFinClick();
        QCOMPARE(ui()->GridChartFin->activeLevel(), 2);
        ui()->GridChartFin->setActiveLevel(0);
        ui()->PageControlSubFin->setCurrentIndex(0);
        QVERIFY(script.said.empty());
    }

    // The cuts of each page over its list on PostgreSQL: the categories of a level in
    // ascending order with their counts or exact sums; only the shown level computes; a
    // list lacking a level's field gives an empty chart.
    void chartValues_data()
    {
        QTest::addColumn<int>("page");
        // The module number used for the base SELECT and the read filter. It is not the page
        // number: the deals page uses module 20.
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("values");
        // The names under which the two users appear in the lists. "Пользователь 10" sorts before
        // "Пользователь 11", so ascending levels start with user 10.
        const QString u10 = QStringLiteral("Пользователь 10"), u11 = QStringLiteral("Пользователь 11");
        // Counterparty 4 has no kind and falls under the empty category, which sorts first; 1, 2
        // and 5 are clients and 3 is a supplier, hence 1, 3 and 1.
        QTest::newRow("counterparties by kind") << 0 << 1 << "COMPANY.ID_COMPANY" << 0
                                                << QStringList{"", "Клиент", "Поставщик"} << QStringList{"1", "3", "1"};
        // User 10 has counterparties 1 and 3, user 11 has 2, 4 and 5.
        QTest::newRow("counterparties by responsible") << 0 << 1 << "COMPANY.ID_COMPANY" << 5 << QStringList{u10, u11}
                                                       << QStringList{"2", "3"};
        QTest::newRow("counterparties by status: no such field") << 0 << 1 << "COMPANY.ID_COMPANY" << 1 << QStringList{}
                                                                 << QStringList{};
        QTest::newRow("tasks by responsible") << 1 << 2 << "LIST_CONTACT_COMPANY.ID_CONTACT" << 0 << QStringList{u10, u11}
                                              << QStringList{"2", "1"};
        QTest::newRow("deals by responsible") << 2 << 20 << "LIST_DEAL.ID_DEAL" << 0 << QStringList{u10, u11}
                                              << QStringList{"2", "1"};
        // not ascending beyond the second level: as the rows bring them
        QTest::newRow("deal sums by responsible") << 2 << 20 << "LIST_DEAL.ID_DEAL" << 11 << QStringList{u11, u10}
                                                  << QStringList{"0.0500", "300.3500"};
        QTest::newRow("projects by manager") << 3 << 3 << "LIST_PROJECT_COMPANY.ID_LIST_PROJECT_COMPANY" << 0
                                             << QStringList{u10, u11} << QStringList{"2", "1"};
        QTest::newRow("documents by executor") << 4 << 4 << "LIST_DOCUMENTS.ID_DOC" << 0 << QStringList{u10, u11}
                                               << QStringList{"1", "2"};
        // Income is 1000.50 + 0.25 = 1000.7500 and expense 300.0000; the sums keep four decimals
        // in their text.
        QTest::newRow("payments by direction") << 5 << 5 << "LIST_MANYS.ID_MANY" << 0 << QStringList{"ПРИХОД", "РАСХОД"}
                                               << QStringList{"1000.7500", "300.0000"};
        // the signed sums of the list: an income counts plus, an expense minus
        QTest::newRow("payment results: signed sums") << 5 << 5 << "LIST_MANYS.ID_MANY" << 1 << QStringList{u10}
                                                      << QStringList{"700.7500"};
    }
    void chartValues()
    {
        QFETCH(int, page);
        QFETCH(int, module);
        QFETCH(QString, order);
        QFETCH(int, level);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, values);
        ado::Query* list = listOf(page);
        // Opened before the chart tab is shown, so the views find rows as soon as they are bound
        // to the list.
        openList(list, module, order);
        const Tfrm_MainWindow::TChartTab tab = mw->ChartTab(page);
        // Chosen while the list sub-page is still shown, so the level under test is the one that
        // becomes visible with the tab.
        tab.grid->setActiveLevel(level);
        // The views live as long as the window and keep counting over the rows of this test, so
        // the counts are compared with these starting values and not with zero.
        QList<int> before;
        for (views::ChartView* v : tab.grid->views())
            before << v->computeCount();
        showPage(page, subPagesOf(page), chartIndexOf(page));
        views::ChartView* view = tab.grid->levelView(level);
        // The chart may compute later from the event loop, so this waits for its counter to grow.
        // A row with no expected categories does not wait and goes straight to the comparison.
        QTRY_VERIFY(view->computeCount() > before[level] || categories.isEmpty());
        // the other levels wait until they are shown
        for (int i = 0; i < tab.grid->levelCount(); ++i)
            if (i != level)
                QCOMPARE(tab.grid->levelView(i)->computeCount(), before[i]);
        const views::ChartData& data = view->data();
        QCOMPARE(data.categories, categories);
        // An empty chart has no series to look into, so the rest applies only where categories are
        // expected.
        if (!categories.isEmpty()) {
            QCOMPARE(int(data.series.size()), 1);
            QCOMPARE(data.series[0].hasValues, !values.isEmpty());
            QStringList got;
            // The sums are compared as decimal text, so both the exact value and the number of
            // decimals must match: 300.3500 and not a rounded floating-point number.
            for (const ado::Decimal& d : data.series[0].values)
                got << d.toString();
            if (!values.isEmpty())
                QCOMPARE(got, values);
        }
        // One picture per page is enough, and level 0 is tested on each of the six pages.
        if (level == 0) {
            QApplication::processEvents();
            testenv::grabTo(tab.sheet, QStringLiteral("main_chart_tab_page%1.png").arg(page));
        }
        tab.grid->setActiveLevel(0);
        subPagesOf(page)->setCurrentIndex(0);
        // Closed at the end, so these rows do not stay in a list that later tests share.
        list->close();
    }
};

QTEST_MAIN(TestListPageTiles)
#include "tst_listpagetiles.moc"
