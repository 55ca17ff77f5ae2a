// The main window's module menu and the commands of its shell, logged in against a
// real PostgreSQL: the hidden-module bits on the menu and the pages, the module
// commands, "Сервис" and "ЕЩЕ", the active page's add and reload, the status bar's
// add menu, the report tiles and the report windows they open, the filter-builder,
// auto-size and task-row painting commands, the colour schemes, the shell's dialog
// openers (fields, global pointers while shown, rights, failure texts) through fixture
// windows, the counterparty card opener, the phone status dock, the about windows,
// and "Выйти" with the phone switched off.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "Tfrm_StockDocCard.h"
#include "grid/Editors.h"
#include "Tfrm_SetStockDocEntity.h"
#include "NeighbourServices.h"
#include "CustomFieldsAdministration.h"
#include "MaintenanceWindows.h"
#include "RightsAdministration.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_About.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_NewTxtNotePad.h"
#include "Tfrm_ReportABC.h"
#include "Tfrm_ReportInventory.h"
#include "Tfrm_SelectVisibleFieldGrid.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_About.h"
#include "ui_Tfrm_AboutDevel.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/AlertWindow.h"
#include "views/TileControl.h"
#include "views/filter/FilterBuilderDialog.h"
#include "views/menu/MenuBox.h"
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <optional>
#include <QTimer>
#include <QToolButton>

// fixture specs are written with designated initializers that name only what they need
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;
using testwin::Spec;

namespace {

// Used twice by initTestCase, once to create the user row and once to log in with it, so both
// places must keep reading this constant. Being Cyrillic, it also sends non-ASCII text through the
// login.
const QString Password = QStringLiteral("Пароль-1");
// The tail shared by the openers' failure messages. The text before the window name differs
// between openers (one space, two spaces, or a colon and a space), so each test spells out its own
// beginning and appends this.
const QString NotConnected = QStringLiteral(": окно не подключено к программе.");
// Expected word for word from the administration openers when their right is absent. The report
// openers refuse with a different sentence, which their tests write out themselves.
const QString RefusedWindow = QStringLiteral("У Вас недостаточно прав доступа на открытие этого окна.");

using testmain::RecordingWindow;

using Handler = void (Tfrm_MainWindow::*)();

// Reads a stored user setting through a registry object of its own, so the tests compare what was
// saved and not what the window holds in memory. A key that does not exist gives an invalid
// QVariant, which converts to false, 0 or an empty string.
QVariant userValue(const QString& key, const QString& name)
{
    reg::Registry r(reg::Root::CurrentUser);
    if (!r.keyExists(key))
        return {};
    r.openKey(key, false);
    return r.readValue(name);
}

} // namespace

// One logged-in main window and one database serve all the test slots. Qt Test runs the slots in
// the order they are declared, with init() before each data row, so whatever init() does not reset
// must be put back by the test that changed it: an open list, a scheme, an inserted row, a visible
// panel. The exit test must stay last because it disconnects the shared connection.
class TestModuleMenu : public QObject {
    Q_OBJECT
    TMessageScript script;
    // A main window whose handlers can write their names into ran and the views to be filtered
    // into filtered, so that a test can see which command was run without its dialog opening.
    // Where the real handler is wanted, the test calls it with the Tfrm_MainWindow:: qualifier.
    // Made in initTestCase and released in cleanupTestCase through testmain::deleteWindows.
    RecordingWindow* mw = nullptr;
    ado::ConnectionSettings db;
    TGeneralRights generalRights;
    QMap<int, TModuleRights> moduleRights;

    // Changes the database as its owner, apart from the window's own connection, which lets a test
    // play another user's edit while a list is open. A failing statement ends the whole run
    // through qFatal with the SQL printed, so no later slot works on half-filled tables.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    // The window's form is reached directly, so the tests can press the same buttons and actions a
    // user would.
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    // Returns null for an unknown object name; reloadOfActivePage checks for that before it uses
    // the list.
    ado::Query* query(const QString& name) const { return mw->findChild<ado::Query*>(name); }
    // Messages of one kind, in the order they were said. Comparing a whole list proves both the
    // wording and that nothing else of that kind was said.
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }
    // Messages of every kind in one sequence. Tests use it to prove silence, or where the order
    // between a warning and a question matters, as in newStockDocument.
    QStringList allSaid() const
    {
        QStringList out;
        for (const auto& s : script.said)
            out << s.text;
        return out;
    }
    // a page list opened on its module's base SELECT and the user's read filter
    void openList(ado::Query* list, int module, const QString& key)
    {
        // The list may still be open from an earlier step or test. Closing it first makes the
        // open() below run the new text.
        list->close();
        // The read filter continues the module's SELECT, so it has to come right after it, and the
        // ORDER BY has to come last. The order by key also fixes which row is current after
        // opening: for tasks 101 to 103 it is 101, which newTaskForNoCounterparty relies on.
        list->setSql(mw->LoadModuleMainSql(module, list) + QLatin1Char('\n') + DataModule1->ReadFilterOf(module)
                     + QStringLiteral("\nORDER BY ") + key);
        list->open();
    }
    // the visible entries of the icon column, top to bottom, with their tops
    QList<QPair<QString, int>> menuEntries() const
    {
        // Collects name and top of each entry by walking the layout, since layout order is the
        // order on screen. Items without a widget, such as spacers, are passed over. isHidden() is
        // asked rather than isVisible(), because the main window itself is not shown and
        // isVisible() would be false for all its children. The tops mean something only after
        // layOut().
        QList<QPair<QString, int>> out;
        QLayout* column = ui()->LeftMenuPanelIcons->layout();
        for (int i = 0; i < column->count(); ++i)
            if (QWidget* w = column->itemAt(i)->widget(); w && !w->isHidden())
                out << qMakePair(w->objectName(), w->y());
        return out;
    }
    void layOut()
    {
        // A fixed size makes the positions comparable from run to run. Tests that read geometry
        // call this after changing the page or the menu, because a hidden window does not lay
        // itself out by itself.
        mw->resize(1280, 860);
        mw->grab();   // lays the hidden window out

    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close dialogs while the main window is hidden, so a closing dialog
        // can be the last visible window. With the default setting that would ask the application
        // to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        // The data module comes first because the window, the rights and the queries all reach the
        // program through DataModule1; the message script follows so that the login below already
        // runs under it.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // User 10 is the one the rows below name as their manager and the one the login is checked
        // against, so this number and the inserts must change together. Group 7, used further
        // down, is the group that init() makes current before each test.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // the group list and the rights editor ask the database for the administrator's right
        testdb::execAsOwner(db.database, QStringLiteral(
            "UPDATE SETTINGS_ADMIN_USER_OTHER SET USE_ADMIN_USERS_LIST = 'True' WHERE ID_GROUP = 7"));
        // the rows of the page lists
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ) VALUES "
             "(1, 'Альфа', 10, NULL), (2, 'Бета', 10, 2), (3, 'Гамма', 10, 1)");
        // generate_series(1, 3) gives three rows per table with keys of their own range: tasks 101
        // to 103, deals 201 to 203, projects 301 to 303 and so on. The key just below each range
        // stays free (99, 199, 299), and reloadOfActivePage inserts exactly that one.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT) "
             "SELECT 100 + i, 1, 10, now() FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER) SELECT 200 + i, 1, 10 FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_MANAGER_VED) "
             "SELECT 300 + i, 1, 10 FROM generate_series(1, 3) i");
        // The three steps hang on project 301, which the insert before this one creates, so the
        // two must stay in this order.
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY) "
             "SELECT 350 + i, 301 FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER) SELECT 400 + i, 1, 10 FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY) SELECT 450 + i, 1 FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER) SELECT 500 + i, 1, 10 FROM generate_series(1, 3) i");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER) "
             "SELECT 600 + i, 1, 10 FROM generate_series(1, 3) i");
        // a closing project state, so the projects list runs without its warning
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (90, 'Завершен', 'True')");
        // report 10 is granted to the group; 11 and 13 are not
        exec("INSERT INTO LIST_REPORTS_CONFIG_ADMIN_USER (ID_LIST_REPORT_CONFIG, ID_GROUP) VALUES (10, 7)");

        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::ConstantKey, true));
        r.closeKey();
        mw = testmain::newLoggedInWindows<RecordingWindow>(db, QStringLiteral("admin"), Password);
        // The rows above belong to manager 10. If the login gave another id, the lists filtered by
        // the user's read rights could come out different, and later failures would be hard to
        // trace back to here.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // the administration windows this test opens through their commands
        admin::InstallRightsAdministration();
        admin::InstallCustomFieldsAdministration();
        admin::InstallMaintenanceWindows();
        // every built window as the program hooks it at start-up
        InstallProgramHooks();
        // Copied after the login, when the rights of the logged-in user are in place. init()
        // copies them back, so a test may overwrite or blank the rights of the data module without
        // tidying up.
        generalRights = DataModule1->GeneralRights;
        moduleRights = DataModule1->ModuleRights;
    }
    void cleanupTestCase()
    {
        // Undone roughly in reverse of the setup: fixture windows, then the main windows, then the
        // message script, and the data module last, because the windows work through DataModule1
        // until they are gone.
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Runs before each data row, not just once per test. What is reset here is what tests may
        // leave changed: the script, the fixture windows and their records, the recorded commands,
        // the rights, the hidden-module bits, the current group and the tab positions.
        testcore::beginScriptedTest(script);
        testwin::reset();
        // Both lists grow with each command, and the tests compare them whole, so an entry left by
        // an earlier test would fail the next one.
        mw->ran.clear();
        mw->filtered.clear();
        DataModule1->GeneralRights = generalRights;
        DataModule1->ModuleRights = moduleRights;
        // This clears the bits alone; the menu follows them when LayoutModuleMenu() runs. Tests
        // that lay the menu out under a mask therefore clear the mask and lay it out again before
        // they end.
        DataModule1->HiddenModulesMask = 0;
        ui()->ToolButton46->setEnabled(false);   // no task edit left pending by the real windows of a test
        frm_ConectWindow->CurrentGroupId = 7;
        // Commands act by the active page and its inner tab, so a test that sets no page starts on
        // page 0, the counterparties, with the first inner tabs.
        ui()->suiPageControl1->setCurrentIndex(0);
        for (QTabWidget* sub : {ui()->PageControl_contacts, ui()->PageControl_progects, ui()->PageControl_documents})
            sub->setCurrentIndex(0);
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // --- the module menu ---

    // Hidden modules hide their entries and disable their pages; the others keep their
    // order and close up; a cleared bit brings its entry and page back.
    void hiddenModules_data()
    {
        // The bits as the rows use them: 1 counterparties, 2 tasks, 4 projects, 8 documents, 16
        // finance, 128 analytics, 512 deals. Bit 32, the stock, has neither an entry nor a page to
        // hide in this window, so its row expects the full menu. The expected names stand in the
        // order of the icon column, top to bottom.
        QTest::addColumn<int>("mask");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("disabledPages");
        const QStringList all{"box_menu_list", "box_menu_companys", "box_menu_tasks", "box_menu_deals",
                              "box_menu_orders", "box_menu_doc", "box_menu_finance", "box_menu_analisys",
                              "box_menu_chat", "box_menu_message", "box_menu_tel", "box_menu_cloud",
                              "box_menu_service"};
        // Removing names from the full list keeps the order of the rest, so the expected list also
        // states that the remaining entries do not change places.
        auto without = [&all](const QStringList& gone) {
            QStringList out = all;
            for (const QString& g : gone)
                out.removeAll(g);
            return out;
        };
        QTest::newRow("nothing hidden") << 0 << all << QStringList{};
        QTest::newRow("projects and finance (4 + 16)")
            << 4 + 16 << without({"box_menu_orders", "box_menu_finance"})
            << QStringList{"cxTabSheetProject", "cxTabSheetMoney"};
        QTest::newRow("counterparties, deals, analytics")
            << 1 + 512 + 128 << without({"box_menu_companys", "box_menu_deals", "box_menu_analisys"})
            << QStringList{"cxTabSheetCompany", "cxTabSheetDeal", "cxTabSheetAnalytics"};
        QTest::newRow("stock only: nothing in the main window") << 32 << all << QStringList{};
        QTest::newRow("tasks and documents") << 2 + 8 << without({"box_menu_tasks", "box_menu_doc"})
                                             << QStringList{"cxTabSheetTask", "cxTabSheetDocs"};
    }
    void hiddenModules()
    {
        QFETCH(int, mask);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, disabledPages);
        // a mask of everything first: the layout shows what the new mask allows
        DataModule1->HiddenModulesMask = 1 + 2 + 4 + 8 + 16 + 128 + 512;
        mw->LayoutModuleMenu();
        DataModule1->HiddenModulesMask = mask;
        mw->LayoutModuleMenu();
        layOut();
        const QList<QPair<QString, int>> shown = menuEntries();
        QStringList names;
        // Worked example for the positions below: with nothing hidden there are 13 entries, the
        // first eight at 0, 46 up to 322, and the last five at column - 230 up to column - 46.
        // With mask 20 two entries go, leaving 11: six at the top, ending at 230, while the lower
        // five stay exactly where they were.
        const int column = ui()->LeftMenuPanelIcons->height();
        const int lower = 5;   // "В сети" to "Сервис" stand at the bottom
        for (int i = 0; i < shown.size(); ++i) {
            names << shown[i].first;
            // 46 pixels each, top-aligned and closed up; the lower entries end at the bottom
            if (i < shown.size() - lower)
                QCOMPARE(shown[i].second, 46 * i);
            else
                QCOMPARE(shown[i].second, column - 46 * int(shown.size() - i));
        }
        QCOMPARE(names, entries);
        // Both directions are compared on every page: those listed must be disabled and the others
        // enabled. That also proves that the mask of everything laid out first has been taken back
        // where the new mask allows it.
        for (int page = 0; page < ui()->suiPageControl1->count(); ++page) {
            QWidget* sheet = ui()->suiPageControl1->widget(page);
            QCOMPARE(!sheet->isEnabled(), disabledPages.contains(sheet->objectName()));
        }
        // the caption column follows the icon column
        for (const char* pair : {"companys", "tasks", "deals", "orders", "doc", "finance", "analisys"})
            QCOMPARE(mw->findChild<QWidget*>(QStringLiteral("box_caption_menu_") + QLatin1String(pair))->isHidden(),
                     mw->findChild<QWidget*>(QStringLiteral("box_menu_") + QLatin1String(pair))->isHidden());
        DataModule1->HiddenModulesMask = 0;
        mw->LayoutModuleMenu();
    }

    // A card hides and disables only; it never shows or enables what its form did not.
    void moduleVisibilityOnlyHides()
    {
        QWidget box, tab;
        box.hide();
        tab.setEnabled(false);
        // No bit is set, so the call has nothing to hide; the box hidden and the tab disabled
        // beforehand must both stay so. The second argument is null here and below, which the
        // function has to accept.
        DataModule1->HiddenModulesMask = 0;
        mw->ApplyModuleVisibility(&box, nullptr, true, 4, &tab);
        QVERIFY(box.isHidden());
        QVERIFY(!tab.isEnabled());
        QWidget shownBox, enabledTab;
        // Now the mask holds the same bit 4 that the call passes, so the tab, enabled until here,
        // must be switched off.
        DataModule1->HiddenModulesMask = 4;
        mw->ApplyModuleVisibility(&shownBox, nullptr, true, 4, &enabledTab);
        QVERIFY(shownBox.isHidden());
        QVERIFY(!enabledTab.isEnabled());
    }

    // Each entry's icon box, caption box and picture switch to its page, whatever the
    // hidden-module bits say.
    void moduleCommands_data()
    {
        // The rows mix the ways into a module: icon box, caption box, picture and caption label.
        // The page numbers are indexes in suiPageControl1, so inserting a page there shifts the
        // expectations here.
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("page");
        QTest::newRow("tasks icon") << "box_menu_tasks" << 1;
        QTest::newRow("deals caption") << "box_caption_menu_deals" << 2;
        QTest::newRow("processes picture") << "Button_menu_orders" << 3;
        QTest::newRow("documents caption label") << "caption_menu_doc" << 4;
        QTest::newRow("finance icon") << "box_menu_finance" << 5;
        QTest::newRow("mailings caption") << "box_caption_menu_mails" << 7;
        QTest::newRow("analytics icon") << "box_menu_analisys" << 8;
        QTest::newRow("counterparties caption") << "box_caption_menu_companys" << 0;
    }
    void moduleCommands()
    {
        QFETCH(QString, control);
        QFETCH(int, page);
        // Page 9 is not the target of any row, so a click that does nothing cannot pass by
        // accident, not even for the counterparties on page 0.
        ui()->suiPageControl1->setCurrentIndex(9);
        // All entries with a bit are hidden before the click, which shows that the bits act on the
        // menu's appearance and not on the commands behind it.
        DataModule1->HiddenModulesMask = 1 + 2 + 4 + 8 + 16 + 128 + 512;
        mw->LayoutModuleMenu();
        auto* w = mw->findChild<QWidget*>(control);
        QVERIFY(w);
        if (auto* box = qobject_cast<views::MenuBox*>(w))
            box->click();
        else
            QTest::mouseClick(w, Qt::LeftButton);   // the picture and the label belong to their box
        QCOMPARE(ui()->suiPageControl1->currentIndex(), page);
        DataModule1->HiddenModulesMask = 0;
        mw->LayoutModuleMenu();
    }

    void serviceAndMore()
    {
        // The captions are shown and the panel is set to 120 first, so that the hidden captions
        // and the height of 206 can come from the click alone.
        ui()->LeftMenuPanelCaption->show();
        ui()->PanelService->setFixedHeight(120);
        ui()->box_menu_service->click();
        QVERIFY(ui()->LeftMenuPanelCaption->isHidden());
        QCOMPARE(ui()->PanelService->height(), 206);
        QVERIFY(!ui()->PanelService->isHidden());
        // The caption box runs the same toggle as the icon box: the first click opened the service
        // panel, this one closes it.
        ui()->box_caption_menu_service->click();
        QVERIFY(ui()->PanelService->isHidden());

        // The stock bar must start hidden, as the two triggers below toggle it on and off again
        // and so leave it as they found it.
        QVERIFY(ui()->dxBarDockControlStockDoc->isHidden());
        ui()->BarLargeButtonMo6->trigger();
        QVERIFY(!ui()->dxBarDockControlStockDoc->isHidden());
        ui()->BarLargeButtonMo6->trigger();
        QVERIFY(ui()->dxBarDockControlStockDoc->isHidden());
    }

    void highlightMenuBox()
    {
        // Kept for the comparison below, where an empty text is passed and the caption must
        // remain.
        const QString caption = ui()->Label_module->text();
        mw->HighlightMenuBox(ui()->box_menu_tasks, ui()->box_caption_menu_tasks, QColor("#494949"), ui()->Label_module,
                             QString());
        QCOMPARE(ui()->box_menu_tasks->color(), QColor("#494949"));
        QCOMPARE(ui()->box_caption_menu_tasks->color(), QColor("#494949"));
        QCOMPARE(ui()->Label_module->text(), caption);   // an empty text changes no caption
        // A null caption box is allowed: the icon box takes the new colour, while the caption box
        // keeps the one given by the call before.
        mw->HighlightMenuBox(ui()->box_menu_tasks, nullptr, QColor("#4040FF"), ui()->Label_module,
                             QStringLiteral("ЗАДАЧИ"));
        QCOMPARE(ui()->box_menu_tasks->color(), QColor("#4040FF"));
        QCOMPARE(ui()->box_caption_menu_tasks->color(), QColor("#494949"));
        QCOMPARE(ui()->Label_module->text(), QStringLiteral("ЗАДАЧИ"));
        // An invalid QColor takes the test's colour off both boxes again, as the window is shared
        // with the tests that follow.
        ui()->box_menu_tasks->setColor(QColor());
        ui()->box_caption_menu_tasks->setColor(QColor());
    }

    // --- the active page's add, the status bar's add menu ---

    void addOfActivePage_data()
    {
        // subPage is the inner tab of the documents page and makes a difference on page 4 alone,
        // where the attached files have an add command of their own and the chart shares that of
        // the documents. An empty list means that the command must run nothing at all. The
        // counterparty page is left to addCounterparty.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("tasks") << 1 << 0 << QStringList{"ToolButton39Click"};
        QTest::newRow("deals") << 2 << 0 << QStringList{"ToolButtonAddNewDealClick"};
        QTest::newRow("projects") << 3 << 0 << QStringList{"ToolButton102Click"};
        QTest::newRow("documents") << 4 << 0 << QStringList{"dxBarLargeButton72Click"};
        QTest::newRow("attached files") << 4 << 1 << QStringList{"BarLargeButton_attachClick"};
        QTest::newRow("documents chart") << 4 << 2 << QStringList{"dxBarLargeButton72Click"};
        QTest::newRow("finance") << 5 << 0 << QStringList{"BarLargeButton_ADD_FINANSClick"};
        QTest::newRow("stock: its own add") << 6 << 0 << QStringList{};
        QTest::newRow("mailings") << 7 << 0 << QStringList{"ToolButton45Click"};
        QTest::newRow("analytics") << 8 << 0 << QStringList{};
        QTest::newRow("library") << 9 << 0 << QStringList{};
    }
    void addOfActivePage()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QStringList, ran);
        // Watched so that a page falling through to the counterparty command would leave a record;
        // the records are checked to be empty at the end.
        testwin::watch(QStringLiteral("Tfrm_InsertCompany"));   // must not open here
        ui()->suiPageControl1->setCurrentIndex(page);
        ui()->PageControl_documents->setCurrentIndex(subPage);
        ui()->box_menu_add->click();
        QCOMPARE(mw->ran, ran);
        // the status bar's "Контрагент" runs the same command
        mw->ran.clear();
        ui()->N1->trigger();
        QCOMPARE(mw->ran, ran);
        QVERIFY(testwin::records().isEmpty());
        QVERIFY(allSaid().isEmpty());
    }

    // On the counterparty page "Добавить" runs the new-counterparty dialog, unless the
    // add command of counterparties is blocked: then nothing opens and nothing is said.
    void addCounterparty_data()
    {
        // The blocked row also expects silence: the command gives up without a message, unlike the
        // refusals by a missing right elsewhere in these tests.
        QTest::addColumn<bool>("blocked");
        QTest::newRow("allowed") << false;
        QTest::newRow("add blocked") << true;
    }
    void addCounterparty()
    {
        QFETCH(bool, blocked);
        testwin::watch(QStringLiteral("Tfrm_InsertCompany"));
        // ModuleRights is keyed by the module number that LoadModuleMainSql also takes: 1 here, 2
        // for tasks and 6 for stock in the tests below. init() puts the changed entry back.
        DataModule1->ModuleRights[1].BlockAddButton = blocked;
        for (QAction* a : {ui()->dxBarButton85, ui()->dxBarButton151, ui()->BarButtonAddCompany})
            a->trigger();
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_InsertCompany"));
        // Three different actions lead to the same dialog, so three records are expected when
        // allowed and none when blocked.
        QCOMPARE(r.size(), blocked ? 0 : 3);
        for (const Record& d : r) {
            QCOMPARE(d.fields.value("NoNextActionChooser").toBool(), false);
            QCOMPARE(d.fields.value("SecondFlag").toBool(), false);
            QCOMPARE(d.fields.value("PresetName").toString(), QString());
        }
        QVERIFY(allSaid().isEmpty());
    }

    void statusBarAddMenu()
    {
        // The tasks page is made active on purpose: the project and finance entries must run their
        // own add commands whatever page is shown.
        ui()->suiPageControl1->setCurrentIndex(1);
        ui()->N6->trigger();
        ui()->N4->trigger();
        QCOMPARE(mw->ran, (QStringList{"ToolButton102Click", "BarLargeButton_ADD_FINANSClick"}));
        // "Документ" loads a closed documents list of the period first
        mw->ran.clear();
        // With the list closed, two commands are expected in this order: the one that loads the
        // list, then the one that adds. With the list open, as further down, the load is left out,
        // so rows already on screen are not read again.
        mw->ADOQuery_LIST_DOCUMENTS->close();
        ui()->N3->trigger();
        QCOMPARE(mw->ran, (QStringList{"Button_list_docsClick", "dxBarLargeButton72Click"}));
        mw->ran.clear();
        openList(mw->ADOQuery_LIST_DOCUMENTS, 4, QStringLiteral("LIST_DOCUMENTS.ID_DOC"));
        ui()->N3->trigger();
        QCOMPARE(mw->ran, QStringList{"dxBarLargeButton72Click"});
        mw->ADOQuery_LIST_DOCUMENTS->close();
    }

    // "Склад" of the status bar and the stock page's "Добавить": a new stock document of
    // the stock list, its kind chosen first.
    void newStockDocument_data()
    {
        // The three rows cover the two conditions: an open list gives one card, a blocked add
        // gives no card and no word, and a closed list is opened first, which brings its own
        // warning, and still ends in one card.
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("message");
        QTest::newRow("list open") << true << false << 1 << "";
        QTest::newRow("add blocked") << true << true << 0 << "";
        // the stock list of the period is opened first, as for a document; a fresh database marks
        // no stock status as final, which every run of that list says
        QTest::newRow("list closed")
            << false << false << 1
            << "ВНИМАНИЕ в справочнике [Статусы складских документов] не отмечен статус,  являющийся показателем "
               "выполнения [Складского документа]. Для исключения не корректного определения статусов, укажите в Вашем "
               "справочнике [Статусы складских документов] какой именно статус является показателем выполнения. "
               "Закладка  [Справочники][Склад][Статусы складских документов].";
    }
    void newStockDocument()
    {
        QFETCH(bool, listOpen);
        QFETCH(bool, blocked);
        QFETCH(int, cards);
        QFETCH(QString, message);
        // the real kind chooser answered with "Расход", the real card watched
        testwin::watch(QStringLiteral("Tfrm_SetStockDocEntity"), [](QDialog* w) {
            // Index 1 is the second kind button, and the card is expected below with Entity 2.
            // Clicking the real button keeps the chooser's own mapping under test.
            static_cast<Tfrm_SetStockDocEntity*>(w)->KindButtons().at(1)->click();
        });
        // Starts false so that a card that is not shown fails the check. While the card is shown
        // it becomes true and is then turned false by the first hidden button. It must be read
        // there, because the card is gone when trigger() returns.
        bool companyButtonsShown = false;
        testwin::watch(QStringLiteral("Tfrm_StockDocCard"), [&companyButtonsShown](QDialog* w) {
            companyButtonsShown = true;
            for (QAbstractButton* b : static_cast<Tfrm_StockDocCard*>(w)->cxDBButtonEditCompany->buttons())
                companyButtonsShown = companyButtonsShown && !b->isHidden();
        });
        DataModule1->ModuleRights[6].BlockAddButton = blocked;
        if (listOpen)
            openList(mw->ADOQueryStockDoc, 6, QStringLiteral("LIST_STOCK_DOC.ID_LIST_STOCK_DOC"));
        else
            mw->ADOQueryStockDoc->close();
        ui()->N5->trigger();
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_StockDocCard"));
        QCOMPARE(r.size(), cards);
        if (cards) {
            // Records are read after the card has closed, so the fields compared here are the
            // values noted by the fixture and not those of a living window.
            QCOMPARE(r[0].fields.value("ListQuery").value<QObject*>(), static_cast<QObject*>(mw->ADOQueryStockDoc));
            QCOMPARE(r[0].fields.value("Entity").toInt(), 2);
            QCOMPARE(r[0].fields.value("CallerKind").toInt(), 1);
            QCOMPARE(r[0].fields.value("CompanyId").toInt(), 0);
            QVERIFY(companyButtonsShown);   // the counterparty is not locked
        }
        // the real card, closed unsaved, asks about its new document
        QStringList expected = message.isEmpty() ? QStringList() : QStringList{message};
        // The order matters: the warning comes while the list is being opened, the question when
        // the card closes. So a closed list gives two messages, an open list one, and a blocked
        // add none.
        if (cards)
            expected << QStringLiteral("В документе есть несохраненные данные. Сохранить изменения ?");
        QCOMPARE(allSaid(), expected);
        mw->ADOQueryStockDoc->close();
    }

    // --- the active page's reload ---

    // The page's list is reopened on its module's base SELECT and read filter and
    // stands on the same row again; a row added meanwhile appears. The planner and the
    // chart take the whole list without returning to a row.
    void reloadOfActivePage_data()
    {
        // Each row describes a list, its table and key, the row to add behind its back and the row
        // to stand on. The added key lies below the existing ones, so in key order the new row
        // comes first: returning to the old position by number would give 101 instead of 102, and
        // going to the first row gives 99. That tells the three behaviours apart.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("module");     // -1: the steps, a list of their own
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("added");  // a row added while the list is open: key, then the other values
        QTest::addColumn<int>("standOn");
        QTest::addColumn<int>("afterReload");
        QTest::newRow("tasks") << 1 << 0 << "ADOQuery_plan" << 2 << "LIST_CONTACT_COMPANY" << "ID_CONTACT"
                               << "99, 1, 10|ID_COMPANY, ID_MANAGER" << 102 << 102;
        // the planner and the chart take the whole list again and stand on its first row
        QTest::newRow("tasks planner") << 1 << 1 << "ADOQuery_plan" << 2 << "LIST_CONTACT_COMPANY" << "ID_CONTACT"
                                       << "99, 1, 10|ID_COMPANY, ID_MANAGER" << 102 << 99;
        QTest::newRow("tasks chart") << 1 << 2 << "ADOQuery_plan" << 2 << "LIST_CONTACT_COMPANY" << "ID_CONTACT"
                                     << "99, 1, 10|ID_COMPANY, ID_MANAGER" << 102 << 99;
        QTest::newRow("deals") << 2 << 0 << "ADOQuery_Deal" << 20 << "LIST_DEAL" << "ID_DEAL"
                               << "199, 1, 10|ID_COMPANY, ID_MANAGER" << 202 << 202;
        QTest::newRow("projects") << 3 << 0 << "ADOQuery_select_project" << 3 << "LIST_PROJECT_COMPANY"
                                  << "ID_LIST_PROJECT_COMPANY" << "299, 1, 10|ID_COMPANY, ID_MANAGER_VED" << 302 << 302;
        QTest::newRow("project steps") << 3 << 1 << "ADOQuery_StepsProjects" << -1 << "LIST_STEPS_PROGECT_COMPANY"
                                       << "ID_LIST_STEP_PROGECT_COMPANY" << "349, 301|ID_LIST_PROJECT_COMPANY" << 352
                                       << 352;
        QTest::newRow("documents") << 4 << 0 << "ADOQuery_LIST_DOCUMENTS" << 4 << "LIST_DOCUMENTS" << "ID_DOC"
                                   << "399, 1, 10|ID_COMPANY, ID_MANAGER" << 402 << 402;
        QTest::newRow("attached files") << 4 << 1 << "ADOQuery_LIST_ATTACH_DOC" << 12 << "LIST_ATACH_DOCUMENTS"
                                        << "ID_LIST_ATACH_DOC" << "449, 1|ID_COMPANY" << 452 << 452;
        QTest::newRow("finance") << 5 << 0 << "ADOQuery_LIST_MONY" << 5 << "LIST_MANYS" << "ID_MANY"
                                 << "499, 1, 10|ID_COMPANY, ID_MANAGER" << 502 << 502;
    }
    void reloadOfActivePage()
    {
        QFETCH(int, page);
        QFETCH(int, subPage);
        QFETCH(QString, list);
        QFETCH(int, module);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, added);
        QFETCH(int, standOn);
        QFETCH(int, afterReload);
        ado::Query* q = query(list);
        QVERIFY(q);
        // The project steps have no module number to take a SELECT from, so the test gives them a
        // statement of its own; the other lists open on their module's SQL and read filter.
        if (module < 0) {
            q->close();
            q->setSql(QStringLiteral("SELECT * FROM LIST_STEPS_PROGECT_COMPANY ORDER BY ") + key);
            q->open();
        } else {
            openList(q, module, key);
        }
        // Counted before the insert, so that rows + 1 after the reload proves that the database
        // was read again.
        const int rows = q->recordCount();
        QVERIFY(q->locate(key, standOn));
        // The text before the first comma is the key, used again for the delete. For the first
        // row, "99, 1, 10|ID_COMPANY, ID_MANAGER" splits at the bar into INSERT INTO
        // LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER) VALUES (99, 1, 10).
        const QString addedKey = added.section(QLatin1Char(','), 0, 0);
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4)")
                 .arg(table, key, added.section(QLatin1Char('|'), 1), added.section(QLatin1Char('|'), 0, 0)));
        ui()->suiPageControl1->setCurrentIndex(page);
        // The inner tab goes to the page under test and the other two groups return to 0, so a row
        // cannot pass thanks to a tab that belongs to another page.
        ui()->PageControl_contacts->setCurrentIndex(page == 1 ? subPage : 0);
        ui()->PageControl_progects->setCurrentIndex(page == 3 ? subPage : 0);
        ui()->PageControl_documents->setCurrentIndex(page == 4 ? subPage : 0);
        ui()->box_menu_refresh->click();
        // The results are copied, then the added row is deleted and the list closed, and the
        // comparisons come last. A failing QCOMPARE returns from the function at once, and done
        // earlier it would leave the extra row in the database for later tests.
        const int current = q->fieldByName(key).asInteger();
        const int total = q->recordCount();
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(table, key, addedKey));
        q->close();
        QCOMPARE(total, rows + 1);
        QCOMPARE(current, afterReload);
        QVERIFY(allSaid().isEmpty());
    }

    // The list and the module caption of the active page that a picture popup posts
    // to, and the hidden button it borrows.
    void activePageList()
    {
        // All ten pages are listed, with a null list and an empty caption where a popup has
        // nothing to post to. The deals page is among those, although it has a list of its own.
        const struct { int page; ado::DataSet* list; const char* caption; } pages[] = {
            {0, mw->ADOQuery1, "КОНТРАГЕНТЫ"}, {1, mw->ADOQuery_plan, "ЗАДАЧИ"}, {2, nullptr, ""},
            {3, mw->ADOQuery_select_project, "ПРОEКТЫ"}, {4, mw->ADOQuery_LIST_DOCUMENTS, "ДОКУМЕНТЫ"},
            {5, mw->ADOQuery_LIST_MONY, "ФИНАНСЫ"}, {6, mw->ADOQueryStockDoc, "СКЛАД"}, {7, nullptr, ""},
            {8, nullptr, ""}, {9, nullptr, ""}};
        for (const auto& p : pages) {
            ui()->suiPageControl1->setCurrentIndex(p.page);
            const TMainWindowLink::TActivePageList active = mw->ActivePageList();
            QCOMPARE(active.DataSet, p.list);
            QCOMPARE(active.ModuleCaption, QString::fromUtf8(p.caption));
        }
        // The button is borrowed by the popup and not meant for the user, so it must exist under
        // this name and be hidden.
        QAbstractButton* apply = mw->AButton();
        QVERIFY(apply && apply->objectName() == QLatin1String("AButton") && apply->isHidden());
        // each page list is shown by its page's grid
        const std::pair<grid::TableView*, ado::DataSet*> bound[] = {
            {mw->dxDBGrid2DBBandedTableView1, mw->ADOQuery_plan}, {mw->cxGridDBBandedTableViewDeal, mw->ADOQuery_Deal},
            {mw->DBGrid_PROGECTSDBBandedTableView1, mw->ADOQuery_select_project},
            {mw->cxGridDBBandedTableView1, mw->ADOQuery_StepsProjects},
            {mw->GridDBBandedTableView_DOCS, mw->ADOQuery_LIST_DOCUMENTS},
            {mw->GridDBBandedTableView_attach_doc, mw->ADOQuery_LIST_ATTACH_DOC},
            {mw->GridDBBandedTableViewMONY, mw->ADOQuery_LIST_MONY},
            {mw->GridDBBandedTableViewStockDoc, mw->ADOQueryStockDoc}};
        for (const auto& [view, list] : bound)
            QCOMPARE(view->dataSet(), list);
    }

    void reloadLeavesClosedListsAlone()
    {
        // Lists closed here must not be opened by the reload. dxBarButton97 is used instead of the
        // menu's refresh box, so the second way to the reload command is covered too.
        const struct { int page; int sub; const char* list; } pages[] = {
            {1, 0, "ADOQuery_plan"}, {2, 0, "ADOQuery_Deal"}, {3, 0, "ADOQuery_select_project"},
            {3, 1, "ADOQuery_StepsProjects"}, {4, 0, "ADOQuery_LIST_DOCUMENTS"}, {4, 1, "ADOQuery_LIST_ATTACH_DOC"},
            {5, 0, "ADOQuery_LIST_MONY"}};
        for (const auto& p : pages) {
            query(QLatin1String(p.list))->close();
            ui()->suiPageControl1->setCurrentIndex(p.page);
            ui()->PageControl_progects->setCurrentIndex(p.page == 3 ? p.sub : 0);
            ui()->PageControl_documents->setCurrentIndex(p.page == 4 ? p.sub : 0);
            ui()->dxBarButton97->trigger();
            // The list name is given as the failure text, since a failure inside this loop would
            // not otherwise tell which page it came from.
            QVERIFY2(!query(QLatin1String(p.list))->active(), p.list);
        }
        // the mailings page reloads its recipients; stock, analytics and the library nothing
        for (int page : {6, 7, 8, 9}) {
            ui()->suiPageControl1->setCurrentIndex(page);
            ui()->box_menu_refresh->click();
        }
        // ran is compared whole after both loops, so the single entry also proves that the pages
        // of the first loop ran no recorded command.
        QCOMPARE(mw->ran, QStringList{"dxBarButton267Click"});
        QVERIFY(allSaid().isEmpty());
    }

    void counterpartyReloadKeepsRow()
    {
        // The counterparty list is open from the login on, and other tests count on that, so this
        // test uses it as it stands instead of reopening it.
        ado::Query* companies = mw->ADOQuery1;
        QVERIFY(companies->active());
        // Row 2 is neither the first nor the last of the three, so coming back to it cannot be
        // mistaken for a jump to either end.
        QVERIFY(companies->locate(QStringLiteral("ID_COMPANY"), 2));
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (4, 'Дельта', 10)");
        const int rows = companies->recordCount();
        ui()->box_menu_refresh->click();
        QCOMPARE(companies->recordCount(), rows + 1);
        QCOMPARE(companies->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 2);
        exec("DELETE FROM COMPANY WHERE ID_COMPANY = 4");
        // The list stays open for the following tests, so it is read once more to drop row 4,
        // which has just been deleted.
        ui()->box_menu_refresh->click();
    }

    // --- report tiles and report windows ---

    void reportTiles_data()
    {
        // The opener column holds either the name of a recorded handler or a window class. The
        // prefix Tfrm_ decides below which of the two is checked.
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("opener");   // a page or report opener, or the window opened
        QTest::newRow("ЗАДАЧИ") << "dxTileControl1Item2" << "cxButton3Click";
        QTest::newRow("ЗВОНКИ") << "dxTileControl1Item1" << "suiURLLabel30Click";
        QTest::newRow("ДОКУМЕНТЫ") << "dxTileControl1Item4" << "Label30Click";
        QTest::newRow("РЕЗУЛЬТАТИВНОСТЬ") << "dxTileControl1Item7" << "suiURLLabel1Click";
        QTest::newRow("ФИНАНСЫ") << "dxTileControl1Item3" << "cxButton1Click";
        QTest::newRow("СКЛАД") << "dxTileControl1Item6" << "cxButton2Click";
        QTest::newRow("ЗАКАЗЫ") << "dxTileControl1Item5" << "URLLabel_reports_processClick";
        QTest::newRow("СДЕЛКИ") << "TileControlReportsItemDeal" << "TileControlReportsItemDealClick";
        QTest::newRow("РЕЙТИНГ") << "dxTileControl1Item8" << "Label29Click";
        QTest::newRow("СПИСОК КОНТРАГЕНТОВ") << "dxTileControl1Item11" << "Tfrm_ReportFullClients";
        QTest::newRow("ВОРОНКА ПРОДАЖ") << "dxTileControl1Item10" << "Label32Click";
        QTest::newRow("ABC-XYZ") << "dxTileControl1Item12" << "Tfrm_ReportABC";
        QTest::newRow("ДНИ РОЖДЕНИЯ") << "dxTileControl1Item9" << "Label35Click";
        QTest::newRow("ПОДКЛЮЧЕНИЯ") << "dxTileControl1Item16" << "Tfrm_ReportTimeManager";
    }
    void reportTiles()
    {
        QFETCH(QString, tile);
        QFETCH(QString, opener);
        // With every report granted, a refusal cannot hide a tile that is wired to the wrong
        // opener; the rights have their own test below.
        DataModule1->GeneralRights.ReportAll = true;
        for (const char* report : {"Tfrm_ReportFullClients", "Tfrm_ReportABC", "Tfrm_ReportTimeManager"})
            testwin::standInOrWatch(QLatin1String(report), Spec{.commands = {"ToolButton37"}});
        mw->findChild<views::TileItem*>(tile)->click();
        if (opener.startsWith(QLatin1String("Tfrm_"))) {
            // The two outcomes exclude each other: a tile that opens its window directly records
            // no handler, and a tile with a recorded handler opens no window.
            QVERIFY(mw->ran.isEmpty());
            QCOMPARE(testwin::records().size(), 1);
            QCOMPARE(testwin::records()[0].className, opener);
        } else {
            QCOMPARE(mw->ran, QStringList{opener});
            QVERIFY(testwin::records().isEmpty());
        }
    }

    // The report right of the group, "Экспорт" by ReportSave, and the window laid over
    // the report area from the top of the page area.
    void reportWindows_data()
    {
        // Report 10 was granted to group 7 in initTestCase, and the client list tile opens without
        // ReportAll. The connections and ABC reports are refused until ReportAll is set.
        // reportSave varies separately, as it affects the export button and not the opening.
        QTest::addColumn<QString>("tile");
        QTest::addColumn<bool>("reportAll");
        QTest::addColumn<bool>("reportSave");
        QTest::addColumn<QString>("window");   // "": refused
        QTest::newRow("granted report, may save") << "dxTileControl1Item11" << false << true << "Tfrm_ReportFullClients";
        QTest::newRow("granted report, no saving") << "dxTileControl1Item11" << false << false << "Tfrm_ReportFullClients";
        QTest::newRow("not granted: connections") << "dxTileControl1Item16" << false << true << "";
        QTest::newRow("not granted: ABC") << "dxTileControl1Item12" << false << false << "";
        QTest::newRow("every report: connections") << "dxTileControl1Item16" << true << false << "Tfrm_ReportTimeManager";
        QTest::newRow("every report: ABC") << "dxTileControl1Item12" << true << true << "Tfrm_ReportABC";
    }
    void reportWindows()
    {
        QFETCH(QString, tile);
        QFETCH(bool, reportAll);
        QFETCH(bool, reportSave);
        QFETCH(QString, window);
        DataModule1->GeneralRights.ReportAll = reportAll;
        DataModule1->GeneralRights.ReportSave = reportSave;
        for (const char* report : {"Tfrm_ReportFullClients", "Tfrm_ReportABC", "Tfrm_ReportTimeManager"})
            testwin::standInOrWatch(QLatin1String(report), Spec{.commands = {"ToolButton37"}});
        // The analytics page is shown and laid out before the click, because the report is placed
        // by the positions of the widgets on it.
        ui()->suiPageControl1->setCurrentIndex(8);
        layOut();
        mw->findChild<views::TileItem*>(tile)->click();
        if (window.isEmpty()) {
            QVERIFY(testwin::records().isEmpty());
            QCOMPARE(said(TMessageScript::Info),
                     QStringList{"У Вас недостаточно прав доступа, на открытие этого отчета."});
            return;
        }
        QVERIFY(allSaid().isEmpty());
        const QList<Record> r = testwin::recordsOf(window);
        QCOMPARE(r.size(), 1);
        // globalNamedIt says that the window's global pointer pointed to it while it was shown,
        // and deleted that the opener released it afterwards.
        QVERIFY(r[0].shown && r[0].globalNamedIt && r[0].deleted);
        // The export button must be disabled exactly when saving is not allowed, so a button
        // disabled by mistake fails as well.
        QCOMPARE(r[0].disabled.contains("ToolButton37"), !reportSave);
        // The window is compared with ReportArea(), and ReportArea() in turn with the widgets in
        // screen coordinates, so an error common to both cannot pass. With ScrollBox1 at x = 200
        // and 1000 wide, the area starts at 204 and is 996 wide: 4 pixels stay free on the left.
        const QRect expected = mw->ReportArea();
        QCOMPARE(r[0].geometry, expected);
        QCOMPARE(expected.top(), ui()->Splitter7->mapToGlobal(QPoint(0, 0)).y());
        QCOMPARE(expected.left(), ui()->ScrollBox1->mapToGlobal(QPoint(0, 0)).x() + 4);
        QCOMPARE(expected.width(), ui()->ScrollBox1->width() - 4);
    }

    void reportWindowFailure()
    {
        DataModule1->GeneralRights.ReportAll = true;
        // the connections report taken away, whether or not the program has it yet
        std::optional<testwin::WithoutWindow> missing;
        if (!testwin::mayStandIn(QStringLiteral("Tfrm_ReportTimeManager")))
            missing.emplace(QStringLiteral("Tfrm_ReportTimeManager"));
        ui()->dxTileControl1Item16->click();
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна  Tfrm_ReportTimeManager" + NotConnected});
    }

    // The launchers of the tiles ЗАДАЧИ, ДОКУМЕНТЫ, РЕЙТИНГ and ВОРОНКА ПРОДАЖ: the
    // report right, then the window (missing: said so), laid over the report area
    // (the documents 20 lower, the funnel where it stands) with "Экспорт" by ReportSave.
    void analyticsLaunchers_data()
    {
        // launcher is the number used by the switch below. top is the distance below the report
        // area's normal top, so 20 puts the documents report 20 pixels lower.
        QTest::addColumn<int>("launcher");
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("top");          // -1: the window keeps its place
        // True where the launcher governs the export button by ReportSave. The test runs with
        // ReportSave off, so true means that the button must be found disabled and false that it
        // is left alone.
        QTest::addColumn<bool>("exports");
        QTest::newRow("ЗАДАЧИ") << 0 << "Tfrm_ReportZvonVstr" << 0 << true;
        QTest::newRow("ДОКУМЕНТЫ") << 1 << "Tfrm_ReportDocument" << 20 << false;
        QTest::newRow("РЕЙТИНГ") << 2 << "Tfrm_ReportReytingTovar" << 0 << true;
        QTest::newRow("ВОРОНКА ПРОДАЖ") << 3 << "Tfrm_ReportVaronka" << -1 << false;
    }
    void analyticsLaunchers()
    {
        QFETCH(int, launcher);
        QFETCH(QString, window);
        QFETCH(int, top);
        QFETCH(bool, exports);
        // The qualified calls go round the recording overrides, which would just note the
        // handler's name, and run the real launchers of the main window.
        const auto run = [&] {
            switch (launcher) {
            case 0: mw->Tfrm_MainWindow::cxButton3Click(); break;
            case 1: mw->Tfrm_MainWindow::Label30Click(); break;
            case 2: mw->Tfrm_MainWindow::Label29Click(); break;
            default: mw->Tfrm_MainWindow::Label32Click(); break;
            }
        };
        ui()->suiPageControl1->setCurrentIndex(8);
        layOut();
        // refused: nothing made
        DataModule1->GeneralRights.ReportAll = false;
        // First of three runs in one test: without the right, with the right but no window to
        // open, and with both. The messages are cleared in between so that each run is judged
        // alone.
        run();
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас недостаточно прав доступа, на открытие этого отчета."});
        script.said.clear();
        // granted, the window missing from the program: said, not silent
        DataModule1->GeneralRights.ReportAll = true;
        // Saving is kept off from here on, so that the launchers which look at the right show it
        // by disabling the export button.
        DataModule1->GeneralRights.ReportSave = false;
        {
            // The inner block ends the removal before the third run, which needs the window again.
            // The removal is made when the window may not be stood in for; otherwise there is no
            // window to take away.
            std::optional<testwin::WithoutWindow> missing;
            if (!testwin::mayStandIn(window))
                missing.emplace(window);
            run();
        }
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна  " + window + NotConnected});
        script.said.clear();
        // the window (a stand-in while it is still to come): placed and offered as its opener wants
        const QRect own(30, 40, 500, 300);
        testwin::standInOrWatch(window, Spec{.commands = {"ToolButton37"},
                                      .build = [own](testwin::FixtureWindow* w) { w->setGeometry(own); }});
        run();
        QVERIFY(allSaid().isEmpty());
        const QList<Record> r = testwin::recordsOf(window);
        QCOMPARE(r.size(), 1);
        // the documents report is the one held by its launcher alone
        QVERIFY(r[0].shown && r[0].deleted);
        QCOMPARE(r[0].globalNamedIt, window != QLatin1String("Tfrm_ReportDocument"));
        QCOMPARE(r[0].disabled.contains("ToolButton37"), exports);
        QCOMPARE(r[0].geometry, top < 0 ? own : mw->ReportArea(top));
    }

    // --- commands of the page grids ---

    void filterBuilderCommands()
    {
        // The first group runs each command under its inner tabs. The project command gives the
        // projects and then, with tab 1, the steps; the documents command gives the documents and
        // then the attached files. The order of the triggers is the order of the expected list.
        ui()->dxBarLargeButton82->trigger();
        ui()->dxBarLargeButton89->trigger();
        ui()->PageControl_progects->setCurrentIndex(1);
        ui()->dxBarLargeButton89->trigger();
        ui()->dxBarButton260->trigger();
        ui()->PageControl_documents->setCurrentIndex(1);
        ui()->dxBarButton260->trigger();
        const QList<grid::TableView*> expected{mw->dxDBGrid2DBBandedTableView1, mw->DBGrid_PROGECTSDBBandedTableView1,
                                               mw->cxGridDBBandedTableView1, mw->GridDBBandedTableView_DOCS,
                                               mw->GridDBBandedTableView_attach_doc};
        QCOMPARE(mw->filtered, expected);

        // the command opens the filter builder of the view
        mw->openFilterBuilder = true;
        bool done = false;
        QWidget* over = nullptr;
        // Set up before the trigger, because the modal dialog holds trigger() until it closes.
        // done proves that a filter builder appeared, and its parent tells for which view.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<views::FilterBuilderDialog*>(w) != nullptr; },
                                [&](QWidget* w) { over = w->parentWidget(); }, done);
        ui()->dxBarLargeButton82->trigger();
        mw->openFilterBuilder = false;
        QVERIFY(done);
        QCOMPARE(over, static_cast<QWidget*>(mw->dxDBGrid2DBBandedTableView1));
    }

    void autoSize()
    {
        // The project and document commands switch two views at once, the others a single one;
        // after a trigger every view of the command must have changed.
        const std::pair<QAction*, QList<grid::TableView*>> commands[] = {
            {ui()->dxBarButton226, {mw->dxDBGrid1DBBandedTableView1}},
            {ui()->dxBarButton_auto_size_task_grid, {mw->dxDBGrid2DBBandedTableView1}},
            {ui()->dxBarButton_auto_size_proc_grid, {mw->DBGrid_PROGECTSDBBandedTableView1, mw->cxGridDBBandedTableView1}},
            {ui()->dxBarButton238, {mw->GridDBBandedTableView_DOCS, mw->GridDBBandedTableView_attach_doc}},
            {ui()->dxBarButton_auto_size_grid_fin, {mw->GridDBBandedTableViewMONY}},
            {ui()->dxBarButton288, {mw->GridDBBandedTableViewStockDoc}}};
        for (const auto& [command, views] : commands) {
            // The state before is remembered for each view, so the test asks for a flip and does
            // not depend on how the grids are set at the start.
            QList<bool> before;
            for (grid::TableView* v : views)
                before << v->columnAutoWidth();
            command->trigger();
            for (int i = 0; i < views.size(); ++i) {
                QCOMPARE(views[i]->columnAutoWidth(), !before[i]);
                // Row height follows column width: both settings must be on together or off
                // together.
                QCOMPARE(views[i]->cellAutoHeight(), views[i]->columnAutoWidth());
            }
            // The second trigger flips the views back, so the shared grids leave the test as they
            // came.
            command->trigger();
        }
    }

    // "Окрасить все" flips the task-row painting and keeps it in the registry; a
    // registry that cannot be written is said and the mode still changes.
    void paintWholeTaskRow()
    {
        // Starting from a known state, the first trigger has to switch the painting on and the
        // second to switch it off; after each the stored value is read apart from the window.
        mw->PaintWholeTaskRow = false;
        ui()->dxBarButtonContactTablePaintRecords->trigger();
        QVERIFY(mw->PaintWholeTaskRow);
        QVERIFY(ui()->dxBarButtonContactTablePaintRecords->isChecked());
        QCOMPARE(userValue(Tfrm_MainWindow::SettingsKey, QStringLiteral("CONTACT_SELECT_TYPE_BY_STATE")).toBool(), true);
        ui()->dxBarButtonContactTablePaintRecords->trigger();
        QVERIFY(!mw->PaintWholeTaskRow);
        QCOMPARE(userValue(Tfrm_MainWindow::SettingsKey, QStringLiteral("CONTACT_SELECT_TYPE_BY_STATE")).toBool(), false);
        mw->RestoreSelectionMode();
        QVERIFY(!mw->PaintWholeTaskRow);
        QVERIFY(allSaid().isEmpty());

        // the settings file cannot be written: a folder stands where it should be
        testenv::isolateConfig();
        QVERIFY(QDir().mkpath(reg::Registry::fileName(reg::Root::CurrentUser)));
        // Saving fails here, yet the mode on screen has to change: the setting is lost for the
        // next start but not for the running window.
        ui()->dxBarButtonContactTablePaintRecords->trigger();
        QVERIFY(mw->PaintWholeTaskRow);
        QCOMPARE(said(TMessageScript::Info),
                 QStringList{"ВНИМАНИЕ не удалось сохранить выбранный способ выделения. Ключ настроек "
                             "[\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS\\CONTACT_SELECT_TYPE_BY_STATE] "});
        // The window is shared and init() does not reset this flag.
        mw->PaintWholeTaskRow = false;
    }

    void restoreSelectionModeWithoutKey()
    {
        // Without a stored value the restore has to leave the mode off. After true is written by
        // hand, the same call must turn on both the mode and the check mark of its button.
        mw->PaintWholeTaskRow = false;
        mw->RestoreSelectionMode();
        QVERIFY(!mw->PaintWholeTaskRow);
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(Tfrm_MainWindow::SettingsKey, true));
        r.writeBool(QStringLiteral("CONTACT_SELECT_TYPE_BY_STATE"), true);
        r.closeKey();
        mw->RestoreSelectionMode();
        QVERIFY(mw->PaintWholeTaskRow);
        QVERIFY(ui()->dxBarButtonContactTablePaintRecords->isChecked());
        mw->PaintWholeTaskRow = false;
    }

    void colourSchemes()
    {
        // The form's colour before any switch. The blue scheme must bring exactly this colour
        // back, which shows that nothing of the dark palette remains.
        const QColor formWindow = mw->palette().color(QPalette::Window);
        ui()->BarButtonColorDark->trigger();
        QVERIFY(mw->DarkColorScheme());
        // Two numberings meet here: the data module holds 3 for dark and 1 for blue, while the
        // registry value "color" holds 1 for dark and 0 for blue. They must not be mixed when a
        // scheme is added.
        QCOMPARE(DataModule1->ColorScheme, 3);
        QCOMPARE(userValue(Tfrm_MainWindow::SettingsKey, QStringLiteral("color")).toInt(), 1);
        QVERIFY(mw->palette().color(QPalette::Window).lightness() < 60);
        // the lists are drawn dark
        layOut();
        // The palette alone does not prove that the grid paints with it, so a pixel in the middle,
        // 40 above the lower edge, is read from a picture. Lightness runs from 0 to 255; below 60
        // counts as dark here, and above 200 as light in the second half.
        const QImage grid = mw->dxDBGrid1->grab().toImage();
        testenv::grabTo(mw, QStringLiteral("dark_scheme.png"));
        QVERIFY(QColor(grid.pixel(grid.width() / 2, grid.height() - 40)).lightness() < 60);
        // Going back to blue is part of the test and also leaves the shared window in a light
        // scheme for the tests that follow.
        ui()->BarButtonColorBlue->trigger();
        QVERIFY(!mw->DarkColorScheme());
        QCOMPARE(DataModule1->ColorScheme, 1);
        QCOMPARE(userValue(Tfrm_MainWindow::SettingsKey, QStringLiteral("color")).toInt(), 0);
        QCOMPARE(mw->palette().color(QPalette::Window), formWindow);
        layOut();
        const QImage light = mw->dxDBGrid1->grab().toImage();
        QVERIFY(QColor(light.pixel(light.width() / 2, light.height() - 40)).lightness() > 200);
    }

    // --- the shell's dialog openers ---

    // Administration openers ask the right of their ribbon command whoever runs them.
    void administrationRights()
    {
        // Pointers to members let one loop run each handler and set each right by itself. The
        // reference list command stands twice because either of its two rights is enough to open
        // it.
        struct Case {
            const char* name;
            Handler handler;
            bool TGeneralRights::*right;
            const char* window;
        };
        const Case cases[] = {
            {"SQL скрипт", &Tfrm_MainWindow::SQL1Click, &TGeneralRights::UseRunSql, "Tfrm_ExScriptSQL"},
            {"Доп.поля", &Tfrm_MainWindow::dxBarButton90Click, &TGeneralRights::UseRunAdminFields,
             "Tfrm_AdminAddFieldModule"},
            {"справочники администратора", &Tfrm_MainWindow::BarLargeButton_add_sprClick,
             &TGeneralRights::UseRunAdminSpr, "Tfrm_AdminAddSpr"},
            {"дополнительные справочники", &Tfrm_MainWindow::BarLargeButton_add_sprClick,
             &TGeneralRights::UseCreateSpr, "Tfrm_AdminAddSpr"},
            {"пользователи", &Tfrm_MainWindow::N31Click, &TGeneralRights::UseAdminUsersList, "Tfrm_SelectUsers"},
            {"группы", &Tfrm_MainWindow::N30Click, &TGeneralRights::UseAdminUsersList, "Tfrm_SelectGroupUser"},
            {"отделы", &Tfrm_MainWindow::N34Click, &TGeneralRights::UseAdminUsersList, "Tfrm_SelectGroupCompany"},
        };
        for (const Case& c : cases) {
            // init() runs once for the whole function, so the loop clears the records and messages
            // itself for each case.
            testwin::reset();
            script.said.clear();
            // the built windows are the program's own, watched as the command shows them
            testwin::standInOrWatch(QLatin1String(c.window), Spec{.widgets = {"CHOICE_PANEL"}});
            // With all rights blank the window must be refused. Then a single right is set, so the
            // case shows that this very right opens the window and no other is needed.
            DataModule1->GeneralRights = TGeneralRights{};
            (mw->*c.handler)();
            QVERIFY2(testwin::records().isEmpty(), c.name);
            QCOMPARE(said(TMessageScript::Info), QStringList{RefusedWindow});
            script.said.clear();
            DataModule1->GeneralRights.*c.right = true;
            (mw->*c.handler)();
            QCOMPARE(testwin::records().size(), 1);
            const Record& r = testwin::records()[0];
            QVERIFY2(r.shown && allSaid().isEmpty(), c.name);
            // the extra reference lists open in the administrator's mode, without choosing
            if (r.className == QLatin1String("Tfrm_AdminAddSpr")) {
                QCOMPARE(r.fields.value("Mode").toInt(), 2);
                QVERIFY(r.hidden.contains("CHOICE_PANEL"));
            }
        }
    }

    void addFieldWindowByPage()
    {
        // The documents command is the one that depends on the inner tab: tab 0 adds a field to
        // module 4, tabs 1 and 2 to module 12. The other commands have a fixed module.
        const struct { QAction* command; int docsTab; int module; } cases[] = {
            {ui()->dxBarButtonCompanyTableAddFields, 0, 1}, {ui()->dxBarButtonTaskTableAddFields, 0, 2},
            {ui()->dxBarButtonDealTableAddFields, 0, 20}, {ui()->dxBarButtonProjectTableAddFields, 0, 3},
            {ui()->dxBarButtonDocumentsTableAddFields, 0, 4}, {ui()->dxBarButtonDocumentsTableAddFields, 1, 12},
            {ui()->dxBarButtonDocumentsTableAddFields, 2, 12}, {ui()->dxBarButtonFinancesTableAddFields, 0, 5},
            {ui()->dxBarButtonStocDocAddField, 0, 6}};
        // the program's own dialog, watched as each command shows it
        testwin::watch(QStringLiteral("Tfrm_CreateNewFieldModule"));
        QList<int> modules;
        for (const auto& c : cases) {
            ui()->PageControl_documents->setCurrentIndex(c.docsTab);
            c.command->setEnabled(true);   // as the module's UseCreateFields allows
            c.command->trigger();
            // Filled in the order of the triggers, so that the records can be compared with it by
            // index afterwards.
            modules << c.module;
        }
        const QList<Record> r = testwin::records();
        QCOMPARE(r.size(), int(std::size(cases)));
        for (int i = 0; i < r.size(); ++i) {
            QCOMPARE(r[i].fields.value("ModuleId").toInt(), modules[i]);
            QVERIFY(r[i].globalNamedIt && r[i].deleted);
        }
        // without the window the error reaches the program's error display
        testwin::reset();
        RemoveWindowHook(QStringLiteral("Tfrm_CreateNewFieldModule"));
        // Called directly, because this function lets TWindowError through to its caller instead
        // of turning it into a message. The hook removed above is installed again right after.
        QVERIFY_THROWS_EXCEPTION(TWindowError, mw->OpenNewFieldWindow(1));
        admin::InstallCustomFieldsAdministration();
    }

    // The ribbon's openers: the window of each, its fields, the global pointer while
    // it is shown, and what a failure to open it says.
    void ribbonOpeners_data()
    {
        // global tells whether the opener names the window by its global pointer. fields lists
        // just the values worth checking, and an empty map checks none. failure is the beginning
        // of the message, and the window name and the common tail are added to it.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("global");
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QString>("failure");   // "": the error reaches the caller
        QTest::newRow("Передать другому") << "dxBarButtonSendCompany" << "Tfrm_SendClient" << true
                                          << QVariantMap{{"CallerKind", 3}} << "Ошибка вызова окна ";
        QTest::newRow("Скрытие модулей") << "dxBarButtonHideModules" << "Tfrm_HideModules" << true << QVariantMap{}
                                         << "";
        QTest::newRow("Ставки НДС") << "dxBarButtonDictionaryNds" << "Tfrm_SelectNDS" << true
                                    << QVariantMap{{"PickMode", false}} << "Ошибка вызова окна ";
        QTest::newRow("Скрипты разговоров") << "dxBarButtonAlgorithm" << "Tfrm_SelectAlgorithm" << true
                                            << QVariantMap{} << "Ошибка вызова окна ";
        QTest::newRow("Склады") << "dxBarButtonStockDirectory" << "Tfrm_SelectStock" << false << QVariantMap{}
                                << "Ошибка вызова окна ";
        QTest::newRow("Типы номенклатуры") << "dxBarButtonGoodTypeDirectory" << "Tfrm_SelectGoodType" << false
                                           << QVariantMap{} << "Ошибка вызова окна ";
        QTest::newRow("Оборотно-сальдовая") << "dxBarButtonTurnoverBalanceSheet" << "Tfrm_ReportTurnoverBalanceSheet"
                                            << false << QVariantMap{} << "";
        QTest::newRow("Инвентаризационная") << "dxBarButtonStockInventory" << "Tfrm_ReportInventory" << false
                                            << QVariantMap{} << "";
        // The empty command selects a branch of its own in the test: three actions share one
        // service there, so they do not fit the columns.
        QTest::newRow("Районы, Регион, Улицы: reference lists") << "" << "" << false << QVariantMap{} << "";
    }
    void ribbonOpeners()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(bool, global);
        QFETCH(QVariantMap, fields);
        QFETCH(QString, failure);
        if (command.isEmpty()) {
            // the geography lists open in the reference-list window, viewed only
            QStringList asked;
            // The replacement captures local variables by reference, so the saved service has to
            // be put back before this function ends.
            auto saved = NeighbourServices().ShowReferenceListWindow;
            NeighbourServices().ShowReferenceListWindow = [&](const QString& sql, bool selectable, ado::DataSet* ds,
                                                              QWidget* c1, std::optional<ado::Field> f, QWidget* c2) {
                ado::Query rows(DataModule1->ADOConnection1);
                rows.setSql(sql);
                rows.open();   // the table exists and can be read
                // Any argument that would let the user pick a value into a field adds "|target" to
                // the text. The expected strings have none, which proves that the lists open for
                // viewing only.
                asked << sql + (selectable || ds || c1 || f || c2 ? "|target" : "");
            };
            for (QAction* a : {ui()->dxBarButton30, ui()->dxBarButton29, ui()->dxBarButton31})
                a->trigger();
            NeighbourServices().ShowReferenceListWindow = saved;
            QCOMPARE(asked, (QStringList{"SELECT * FROM S_AREA", "SELECT * FROM S_REGION", "SELECT * FROM S_ULIC"}));
            return;
        }
        auto* action = mw->findChild<QAction*>(command);
        QVERIFY(action);
        // Asked before the window is registered below, so that the answer still tells whether the
        // program has its own window.
        const bool built = !testwin::mayStandIn(window);
        testwin::standInOrWatch(window, Spec{.commands = {"ToolButton1"}});
        action->trigger();
        QList<Record> r = testwin::recordsOf(window);
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown && r[0].deleted && allSaid().isEmpty());
        QCOMPARE(r[0].globalNamedIt, global);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(r[0].fields.value(it.key()), it.value());
        // Sending a counterparty is allowed to this user, so the command in its window must not be
        // disabled.
        if (window == QLatin1String("Tfrm_SendClient"))
            QVERIFY(!r[0].disabled.contains("ToolButton1"));
        // without the window (a built one is always there)
        testwin::reset();
        if (built)
            return;
        // An empty failure text stands for an opener that lets the error through, and it is then
        // expected out of trigger() itself. Otherwise the message is put together from the
        // beginning, the window name and the tail, for instance for Tfrm_SelectNDS.
        if (failure.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(TWindowError, action->trigger());
        } else {
            action->trigger();
            QCOMPARE(said(TMessageScript::Plain), QStringList{failure + window + NotConnected});
        }
    }

    void columnChooserAndCountry()
    {
        // the real chooser, as the program installs it
        admin::InstallColumnChooser();
        QString label;
        QObject* shownView = nullptr;
        // The label and the view are read while the chooser is shown, because the window no longer
        // exists when the command returns.
        testwin::watch(QStringLiteral("Tfrm_SelectVisibleFieldGrid"), [&](QDialog* w) {
            label = w->findChild<QLabel*>("Label1")->text();
            shownView = w->property("GridView").value<QObject*>();
        });
        ui()->dxBarButton251->trigger();
        QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_SelectVisibleFieldGrid"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(shownView, static_cast<QObject*>(mw->dxDBGrid1DBBandedTableView1));
        QCOMPARE(label, QStringLiteral("Список контрагентов"));
        QVERIFY(r[0].globalNamedIt);
        // After closing, the global pointer has to be null again, or a later use would reach a
        // deleted window.
        QVERIFY(!frm_SelectVisibleFieldGrid);
        testwin::reset();
        RemoveWindowHook(QStringLiteral("Tfrm_SelectVisibleFieldGrid"));
        ui()->dxBarButton251->trigger();
        // This opener reports its failure as an information message and with a colon, unlike the
        // ribbon openers above, which use the plain kind.
        QCOMPARE(said(TMessageScript::Info),
                 QStringList{"Ошибка вызова окна: Tfrm_SelectVisibleFieldGrid" + NotConnected});
        admin::InstallColumnChooser();

        // the country of the current counterparty
        bool editing = false;
        // The list must already be in edit state when the chooser appears, since the chosen
        // country is to be written into the current row. The state is therefore noted during the
        // display.
        testwin::watch(QStringLiteral("Tfrm_SelectCountry"), [&](QDialog*) {
            editing = mw->ADOQuery1->state() == ado::DataSetState::Edit;
        });
        mw->dxDBGrid1COUNTRY_COMPANYPropertiesButtonClick();
        r = testwin::recordsOf(QStringLiteral("Tfrm_SelectCountry"));
        QCOMPARE(r.size(), 1);
        QVERIFY(editing);
        QVERIFY(r[0].globalNamedIt);
        QCOMPARE(r[0].fields.value("TargetField").toString(), QStringLiteral("COUNTRY_COMPANY"));
        QCOMPARE(r[0].fields.value("TargetFieldDataSet").value<QObject*>(), static_cast<QObject*>(mw->ADOQuery1));
        // Ends the edit without writing, so the list that other tests share keeps its data and
        // goes back to browsing.
        mw->ADOQuery1->cancel();
    }

    // "Задача" of the status bar: a new task for no counterparty.
    void newTaskForNoCounterparty_data()
    {
        // In the blocked row everything else is set to act: the planner tab, an unsaved task and
        // the answer yes. It still expects row 101, no question and no command, which shows that
        // the block is asked first.
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("taskAfter");
        QTest::addColumn<QStringList>("ran");
        QTest::newRow("add blocked") << true << 1 << true << true << 101 << QStringList{};
        QTest::newRow("table, nothing unsaved") << false << 0 << false << false << 101 << QStringList{};
        // The list opens on 101 and the planner's selected event names 103, so the command has to
        // move the list to the event's task. In the table tab the event is ignored and the list
        // stays on 101.
        QTest::newRow("planner: the selected task") << false << 1 << false << false << 103 << QStringList{};
        QTest::newRow("unsaved, saved first") << false << 0 << true << true << 101 << QStringList{"ToolButton46Click"};
        QTest::newRow("unsaved, not saved") << false << 0 << true << false << 101 << QStringList{};
    }
    void newTaskForNoCounterparty()
    {
        QFETCH(bool, blocked);
        QFETCH(int, subPage);
        QFETCH(bool, unsaved);
        QFETCH(bool, answer);
        QFETCH(int, taskAfter);
        QFETCH(QStringList, ran);
        // the real dialog; what stands before it opens is read while it is shown (closed
        // unused it has its own say, and the task list is read again)
        int taskWhileOpen = -1;
        bool eventWhileOpen = false;
        QStringList questionsBefore;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&](QDialog*) {
            taskWhileOpen = mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger();
            eventWhileOpen = bool(mw->SelectedSchedulerEvent);
            questionsBefore = said(TMessageScript::Question);
        });
        testwin::watch(QStringLiteral("Tfrm_SetTipContact"));   // the task kind, asked on showing
        openList(mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        // Set after the list is opened, because opening the task list clears the selected event,
        // as the end of the blocked branch shows.
        mw->SelectedSchedulerEvent = QVariantMap{{"ID_CONTACT", 103}};
        DataModule1->ModuleRights[2].BlockAddButton = blocked;
        ui()->PageControl_contacts->setCurrentIndex(subPage);
        ui()->ToolButton46->setEnabled(unsaved);
        // The answer to the question about the unsaved task. It has an effect only where the
        // question comes up: yes runs the save command before the new task, no goes on without it.
        script.answers = {answer};
        ui()->N2->trigger();
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(mw->ran, ran);
        ui()->ToolButton46->setEnabled(false);
        if (blocked) {
            QVERIFY(r.isEmpty());
            QCOMPARE(mw->ADOQuery_plan->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), taskAfter);
            QVERIFY(said(TMessageScript::Question).isEmpty());
            // a reopened task list forgets the planner's event
            QVERIFY(mw->SelectedSchedulerEvent);
            mw->ADOQuery_plan->close();
            mw->ADOQuery_plan->open();
            QVERIFY(!mw->SelectedSchedulerEvent);
            mw->ADOQuery_plan->close();
            return;
        }
        QCOMPARE(r.size(), 1);
        QCOMPARE(taskWhileOpen, taskAfter);
        QVERIFY(eventWhileOpen);
        QCOMPARE(questionsBefore, unsaved ? QStringList{"Сохранить изменения в текущей задаче?"} : QStringList());
        QVERIFY(r[0].shown && r[0].globalNamedIt && r[0].deleted);
        QCOMPARE(r[0].fields.value("RefreshMainTaskList").toInt(), 1);
        mw->ADOQuery_plan->close();
    }

    void newTaskWindowGetsNoCounterparty()
    {
        // The start value differs from the expected 0, so a parameter that was not read cannot
        // pass for a task without a counterparty.
        int companyParam = -1;
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&](QDialog* w) {
            auto* q = w->findChild<ado::Query*>("ADOQuery_COMPANY");
            companyParam = q->paramByName("ID_COMPANY").value().toInt();
        });
        testwin::watch(QStringLiteral("Tfrm_SetTipContact"));
        mw->N2Click();
        QCOMPARE(companyParam, 0);
        testwin::reset();
        script.said.clear();
        testwin::WithoutWindow missing(QStringLiteral("Tfrm_InsertContact"));
        mw->N2Click();
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна  Tfrm_InsertContact" + NotConnected});
    }

    // --- the counterparty card and the frame's small commands ---

    void counterpartyCard_data()
    {
        // The statements build lists of one row or none without touching the tables. A closed
        // list, an empty list, a NULL and a 0 all count as no counterparty chosen and give the
        // same message.
        QTest::addColumn<QString>("sql");      // "": a closed list
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("card");     // "": none
        QTest::addColumn<QString>("message");
        QTest::newRow("closed list") << "" << 7 << "" << "Контрагент не выбран.";
        QTest::newRow("empty list") << "SELECT ID_COMPANY FROM COMPANY WHERE false" << 7 << "" << "Контрагент не выбран.";
        QTest::newRow("no counterparty") << "SELECT NULL::integer AS ID_COMPANY" << 7 << "" << "Контрагент не выбран.";
        QTest::newRow("counterparty 0") << "SELECT 0 AS ID_COMPANY" << 7 << "" << "Контрагент не выбран.";
        // Group 99 has no rights of its own in this database, so reading is refused although
        // counterparty 1 exists.
        QTest::newRow("no read right") << "SELECT 1 AS ID_COMPANY" << 99 << ""
                                       << "У Вас недостаточно прав доступа для просмотра карточки данного контрагента";
        // The kind comes from YUR_FIZ of the rows made in initTestCase: counterparty 1 has NULL
        // and 3 has 1, and both open the legal entity's card; 2 has the value 2 and opens the
        // private person's card.
        QTest::newRow("legal entity, no kind") << "SELECT 1 AS ID_COMPANY" << 7 << "Tfrm_Company_discript" << "";
        QTest::newRow("legal entity, kind 1") << "SELECT 3 AS ID_COMPANY" << 7 << "Tfrm_Company_discript" << "";
        QTest::newRow("private person") << "SELECT 2 AS ID_COMPANY" << 7 << "Tfrm_Company_discript_fiz" << "";
    }
    void counterpartyCard()
    {
        QFETCH(QString, sql);
        QFETCH(int, group);
        QFETCH(QString, card);
        QFETCH(QString, message);
        // the real cards: the list each is mastered by, read while shown
        QObject* master = nullptr;
        for (const char* c : {"Tfrm_Company_discript", "Tfrm_Company_discript_fiz"})
            testwin::watch(QLatin1String(c), [&master](QDialog* w) {
                // The card's own query follows the list through its DataSource property. It is
                // read while the card is shown and compared below with the source passed in, which
                // shows that the card reads from the caller's list.
                master = FindComponent(w, QStringLiteral("ADOQuery1"))->property("DataSource").value<QObject*>();
            });
        ado::Query list(DataModule1->ADOConnection1);
        // An empty statement is left unopened, which makes this the closed list of the first row.
        list.setSql(sql);
        if (!sql.isEmpty())
            list.open();
        // The list and its source live on the stack, so the card must be gone before this function
        // ends; the check on deleted below covers that.
        ado::DataSource source(&list);
        frm_ConectWindow->CurrentGroupId = group;
        mw->OpenCompanyCard(&source);
        const QList<Record> r = testwin::records();
        QCOMPARE(allSaid(), message.isEmpty() ? QStringList() : QStringList{message});
        if (card.isEmpty()) {
            QVERIFY(r.isEmpty());
            return;
        }
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].className, card);
        QVERIFY(r[0].deleted);
        QCOMPARE(master, static_cast<QObject*>(&source));
        QCOMPARE(r[0].fields.value("TaskCardIsOpen").toBool(), false);
    }

    void counterpartyCardFromListsAndTasks()
    {
        for (const char* c : {"Tfrm_Company_discript", "Tfrm_Company_discript_fiz"})
            testwin::watch(QLatin1String(c));
        // "Подробнее" of the counterparty grid's menu: the current counterparty of the list
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 1));
        ui()->dxBarLargeButton4->trigger();
        // from the task list the card learns whether a task card is open
        openList(mw->ADOQuery_plan, 2, QStringLiteral("ID_CONTACT"));
        // Set by hand to stand for an open task card and taken back right after, as init() does
        // not reset it. The first record must still say false, because that card was opened from
        // the counterparty list.
        mw->TaskCardIsOpen = true;
        mw->OpenCompanyCard(mw->DataSource_plan);
        mw->TaskCardIsOpen = false;
        mw->ADOQuery_plan->close();
        const QList<Record> r = testwin::records();
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].fields.value("TaskCardIsOpen").toBool(), false);
        QCOMPARE(r[1].fields.value("TaskCardIsOpen").toBool(), true);
        QVERIFY(allSaid().isEmpty());
        // a card that cannot be opened
        testwin::reset();
        // Taking away the legal entity's card is enough, since the list still stands on
        // counterparty 1, which opens that card.
        testwin::WithoutWindow missing(QStringLiteral("Tfrm_Company_discript"));
        ui()->dxBarLargeButton4->trigger();
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна Tfrm_Company_discript" + NotConnected});
    }

    void changeDepartment()
    {
        testwin::watch(QStringLiteral("Tfrm_UpdGroupCompany"));
        ui()->dxBarButton125->trigger();
        QCOMPARE(testwin::records().size(), 1);
        QVERIFY(testwin::records()[0].globalNamedIt);
        // no edit right on the counterparty
        frm_ConectWindow->CurrentGroupId = 99;
        // Records add up within a test, so a count that stays at 1 means that this second trigger
        // opened nothing.
        ui()->dxBarButton125->trigger();
        QCOMPARE(testwin::records().size(), 1);
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас недостаточно прав на редактирование данного контрагента."});
        // an empty list
        frm_ConectWindow->CurrentGroupId = 7;
        // Group 7 is current again before this step, so the message can come from the absent row
        // and not from the right. The list is opened again at the end because later tests expect
        // it open.
        mw->ADOQuery1->close();
        ui()->dxBarButton125->trigger();
        QCOMPARE(said(TMessageScript::Plain),
                 QStringList{"Ошибка вызова окна свойства в списке контрагентов нет выбранной строки."});
        mw->ADOQuery1->open();
    }

    // Every opening of the counterparty list reloads its lookups, the legal forms once.
    void counterpartyLookups()
    {
        TDataModule1* dm = DataModule1;
        // Reopening once before counting brings the lookups up to date, so the differences below
        // come from this test's inserts alone.
        mw->ADOQuery1->close();
        mw->ADOQuery1->open();
        const int kinds = dm->ADOQuery_SELECT_TIP_COMPANY->recordCount();
        const int categories = dm->ADOQuery_SELECT_COMPANY_CATEGORY->recordCount();
        const int statuses = dm->ADOQuery_SELECT_LIST_STATUS->recordCount();
        const int forms = dm->ADOQuery_select_form_sobst->recordCount();
        const int legalForms = dm->ADOQuery_YUR_FIZ->recordCount();
        exec("INSERT INTO VID_COMPANY (DISCRIPTION) VALUES ('Новый вид')");
        exec("INSERT INTO LIST_SPR_CATEGORY (NAME) VALUES ('Новая категория')");
        exec("INSERT INTO LIST_STATUS_COMPANY (STATUS_COMPANY) VALUES ('Новый статус')");
        exec("INSERT INTO LIST_SPR_FORM_SOBST (FORM_SOBST_COMPANY) VALUES ('ООО')");
        exec("INSERT INTO LIST_SPR_YUR_FIZ (PRIZNAK_YUR_FIZ) VALUES ('Иное')");
        mw->ADOQuery1->close();
        mw->ADOQuery1->open();
        QCOMPARE(dm->ADOQuery_SELECT_TIP_COMPANY->recordCount(), kinds + 1);
        QCOMPARE(dm->ADOQuery_SELECT_COMPANY_CATEGORY->recordCount(), categories + 1);
        QCOMPARE(dm->ADOQuery_SELECT_LIST_STATUS->recordCount(), statuses + 1);
        QCOMPARE(dm->ADOQuery_select_form_sobst->recordCount(), forms + 1);
        // One legal form was added as well, yet its count has to stay: this lookup is read once
        // and not again with each opening of the list.
        QCOMPARE(dm->ADOQuery_YUR_FIZ->recordCount(), legalForms);
    }

    void projectsReloadWhileClosed()
    {
        // The refresh of the projects must not open a list that the user has not loaded, and must
        // not complain about it either.
        mw->ADOQuery_select_project->close();
        ui()->dxBarButtonRefreshProjects->trigger();
        QVERIFY(!mw->ADOQuery_select_project->active());
        QVERIFY(allSaid().isEmpty());
    }

    // "Новое" of the ribbon and of the messenger dock, and the status bar's message
    // button: the new-message window with its recipients to choose.
    void newMessage()
    {
        // A message from user 10 to the same user, whose id 77 can be told from the 0 that stands
        // for no reply.
        exec("INSERT INTO LIST_NOTEPAD_TXT (ID_NOTEPAD_TXT, ID_MANAGER, ID_MANAGER_SEND, TEXT_MESSAGE, "
             "ID_PRIZNAK_NOTEPAD_MESSAGE, DATA_TXT) VALUES (77, 10, 10, 'Привет', 1, now())");
        // One pair per opened window. The first part is true when recipients are to be chosen and
        // the global pointer names this window; the second is the message replied to.
        QList<QPair<bool, int>> seen;
        auto watch = [&] {
            bool done = false;
            testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_NewTxtNotePad*>(w) != nullptr; },
                                    [&](QWidget* w) {
                                        auto* m = static_cast<Tfrm_NewTxtNotePad*>(w);
                                        seen << qMakePair(m->ChooseRecipients && frm_NewTxtNotePad == m,
                                                          m->ReplyToMessageId);
                                    },
                                    done);
        };
        mw->ADOQuery_SELECT_LIST_NOTEPAD->close();
        watch();
        ui()->dxBarButton282->trigger();
        // Makes message 77 the current one. The dock's button then passes it on as the message
        // replied to, while the status bar's button, pressed last with the same list, still
        // expects 0.
        mw->ReloadMessengerList(mw->SqlMessagesAll, false, 77);
        watch();
        ui()->cxButton1->click();
        watch();
        mw->findChild<QToolButton*>("cxButton5")->click();
        QCOMPARE(seen, (QList<QPair<bool, int>>{{true, 0}, {true, 77}, {true, 0}}));
        QVERIFY(!frm_NewTxtNotePad);
    }

    // --- the phone status dock and the about windows ---

    void phoneStatusDock()
    {
        layOut();
        // The first flag picks the picture: false shows the one for a phone that is off, true the
        // other, and the two must not be visible together.
        mw->ShowPhoneStatusMessage(false, QStringLiteral("Ваш телефон выключен."));
        QVERIFY(!ui()->DockSiteMessage->isHidden());
        QCOMPARE(ui()->MemoMessageBoutTel->toPlainText(), QStringLiteral("Ваш телефон выключен."));
        QVERIFY(ui()->ImageMessageAboutTelOn->isHidden());
        QVERIFY(!ui()->ImageMessageAboutTelOf->isHidden());
        // The same message sent through the data module, as code without access to the main window
        // does it. It must end in the same dock.
        DataModule1->ShowPhoneStatusMessage(true, QStringLiteral("Ваш телефон включен и готов к использованию"));
        QCOMPARE(ui()->MemoMessageBoutTel->toPlainText(), QStringLiteral("Ваш телефон включен и готов к использованию"));
        QVERIFY(!ui()->ImageMessageAboutTelOn->isHidden());
        QVERIFY(ui()->ImageMessageAboutTelOf->isHidden());
        QCOMPARE(ui()->LabelStatusOfTelephone->text(), QStringLiteral("Телефон "));
        // the dock stands at the bottom of the counterparty list, 100 pixels from the right
        mw->resize(1200, 800);
        mw->grab();
        // Called directly, so the dock is placed for the new size without relying on a hidden
        // window receiving its resize event.
        mw->FormResize();
        QWidget* dock = ui()->DockSiteMessage;
        // With a window 1200 wide and a dock of 300, for instance, the dock starts at 1200 - 300 -
        // 100 = 800. Below, its lower edge is compared with the grid's, both in the coordinates of
        // the dock's parent.
        QCOMPARE(dock->x(), mw->width() - dock->width() - 100);
        QCOMPARE(dock->y() + dock->height(),
                 mw->dxDBGrid1->mapTo(dock->parentWidget(), QPoint(0, 0)).y() + mw->dxDBGrid1->height());
        testenv::grabTo(mw, QStringLiteral("phone_status_dock.png"));
        ui()->DockPanelStatusOfTelephoneCloseButton->click();
        QVERIFY(ui()->DockSiteMessage->isHidden());

        // with the counterparty list on a page not shown, the dock and its close button
        // stay inside the window; it closes by itself after the alerts' display time
        mw->AlertMsg->setDisplayTime(300);
        for (int page = 0; page < ui()->suiPageControl1->count(); ++page) {
            ui()->suiPageControl1->setCurrentIndex(page);
            mw->resize(1366, 768);
            mw->grab();
            mw->ShowPhoneStatusMessage(false, QStringLiteral("Ваш телефон выключен."));
            // The button's rectangle is carried over into window coordinates, so the check holds
            // however deeply the dock is nested on that page.
            const QRect inWindow(ui()->DockPanelStatusOfTelephoneCloseButton->mapTo(mw, QPoint(0, 0)),
                                 ui()->DockPanelStatusOfTelephoneCloseButton->size());
            QVERIFY2(mw->rect().contains(inWindow), qPrintable(QStringLiteral("page %1").arg(page)));
        }
        QVERIFY(!ui()->DockSiteMessage->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(ui()->DockSiteMessage->isHidden(), 3000);
        mw->AlertMsg->setDisplayTime(7000);
    }

    void aboutWindows()
    {
        bool done = false;
        QStringList lines;
        QString caption;
        QSize size;
        // Prepared before the modal window opens, because the opener returns only when it has
        // closed. The values are copied out here and compared afterwards: a failing QVERIFY inside
        // this function leaves just the function, not the test.
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_About*>(w) != nullptr; },
                                [&](QWidget* w) {
                                    auto* about = static_cast<Tfrm_About*>(w);
                                    QVERIFY(frm_About == about);
                                    lines = about->MemoLines();
                                    caption = about->windowTitle();
                                    size = about->size();
                                    testenv::grabTo(about, QStringLiteral("about_version.png"));
                                },
                                done);
        mw->AboutButtonClick();
        QVERIFY(done);
        QCOMPARE(caption, QStringLiteral("Версия"));
        QCOMPARE(size, QSize(464, 134));
        QCOMPARE(lines, (QStringList{"  Tavrin CRM ver 8.1.0 сборка от 19.05.2016", "  www.tavrindesk.local",
                                     "  BETA", "  ", ""}));
        // The global pointer is valid only during the display and must be null once the window has
        // closed.
        QVERIFY(!frm_About);

        // The flag is used again for the second window and would already be true from the first.
        done = false;
        QString link;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_AboutDevel*>(w) != nullptr; },
                                [&](QWidget* w) {
                                    auto* devel = static_cast<Tfrm_AboutDevel*>(w);
                                    QVERIFY(frm_AboutDevel == devel);
                                    QVERIFY(!devel->ui->Image1->pixmap().isNull());
                                    link = devel->ui->cxHyperLinkEdit1->text();
                                    size = devel->size();
                                    testenv::grabTo(devel, QStringLiteral("about_maker.png"));
                                },
                                done);
        ui()->AboutDevelButton->trigger();
        QVERIFY(done);
        QCOMPARE(size, QSize(426, 272));
        QVERIFY(link.contains(Tfrm_AboutDevel::MakerAddress));
        QVERIFY(!frm_AboutDevel);
    }

    void grabs()
    {
        // the report tiles, and the left menu with its captions
        ui()->suiPageControl1->setCurrentIndex(8);
        layOut();
        // Nothing is compared in this test; it writes pictures of the window for a person to look
        // at.
        testenv::grabTo(mw, QStringLiteral("report_tiles.png"));
        ui()->LeftMenuPanelCaption->show();
        layOut();
        testenv::grabTo(mw, QStringLiteral("left_menu_captions.png"));
        // The captions go back to hidden, because the panel belongs to the window shared with the
        // last test.
        ui()->LeftMenuPanelCaption->hide();
    }

    // "Выйти" closes the connection (a phone that is on goes off without a word and its
    // window closes) and returns to the counterparty page. Runs last: it ends the session.
    void exitSwitchesThePhoneOff()
    {
        // the real softphone window, named by its global pointer as while it is open
        const TWindowHook hook = NeighbourServices().WindowHooks.value("Tfrm_SoftPhone");
        // The dialog belongs to this test and not to the program. The hook just stores its address
        // in the global pointer, so that the exit finds it as an open phone window.
        std::unique_ptr<QDialog> phone(hook.Create());
        hook.StoreGlobal(phone.get());
        phone->setProperty("PhoneOn", false);
        phone->show();
        // The disconnect handler is called by itself first, with the phone off and the connection
        // still up: the window must stay visible.
        mw->ADOConnection1AfterDisconnect(mw);
        QVERIFY(phone->isVisible());   // a phone that is off is left alone

        // Now the phone is on and another page is active, so the closed phone window and the
        // return to page 0 can both be seen as effects of the exit.
        phone->setProperty("PhoneOn", true);
        ui()->suiPageControl1->setCurrentIndex(4);
        ui()->N_Exit->trigger();
        QVERIFY(!DataModule1->ADOConnection1->connected());
        QCOMPARE(ui()->suiPageControl1->currentIndex(), 0);
        QVERIFY(phone->isHidden());
        QVERIFY(allSaid().isEmpty());
        // The dialog is deleted when this function ends, so the global pointer is cleared before
        // that and does not keep the address of a deleted window.
        hook.StoreGlobal(nullptr);
    }
};

int main(int argc, char** argv)
{
    // a screen that holds the whole main window (the offscreen screen is 800 x 600 by default)
    testenv::useOffscreenScreens({{"wide", 0, 0, 1920, 1080}});
    // The screens above have to be set before this line, because the application object loads its
    // platform, and with it the screens, when it is constructed.
    QApplication app(argc, argv);
    // Created after the application and therefore destroyed before it, as a test object that holds
    // widgets requires.
    TestModuleMenu test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_modulemenu.moc"
