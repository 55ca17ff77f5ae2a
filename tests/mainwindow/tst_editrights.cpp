// Editing rights on the main window's page grids, logged in against a real
// PostgreSQL as a user who may edit the rows of his own counterparties only: the
// check of every grid (allowed, refused, the tick column, a public counterparty, a
// failing check), the scheduler's two checks, the read-only indicators and their
// resets, an open task card kept in step with the task list, the reloads on the
// current row, the double clicks and the editor keys with the commands they run.
#include "FinanceHooks.h"
#include "BarStaticItem.h"
#include "CoreFixtures.h"
#include "DocumentCardLinks.h"
#include "DocumentHooks.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProjectCardHooks.h"
#include "TDataModule1.h"
#include "TaskCardHooks.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_InsertDoc.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Editors.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/scheduler/SchedulerEvent.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

// fixture specs are written with designated initializers that name only what they need
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;
using testwin::Spec;

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString Unchanged = QStringLiteral("[Read Only]");   // the indicators' caption before any check
// Only the opening of the message a failed check shows. The server's own error text follows it, so
// failingCheck() compares with startsWith() and looks for the raised text separately. The two
// spaces at the end belong to the expected text.
const QString CheckFailed = QStringLiteral("Ошибка определения прав доступа на редактирование данной позиции:  ");

// The main window with the commands the editor keys run recorded instead of run.
class RecordingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Names of the recorded commands in the order they were run. editorKeys() compares the whole
    // list, so a second command run by the same key would fail the test just as a wrong one would.
    // init() empties it before each test.
    QStringList ran;
    // False by default, so that the tests which press real commands, such as counterpartySave(),
    // reach the base class. editorKeys() sets it for its own run and init() takes it back.
    bool record = false;
    // Both arms of the conditional must have the same type. The base method returns nothing while
    // the stream operator returns the list, hence the cast to void on the recording arm.
    void dxBarLargeButton1Click() override { record ? void(ran << "dxBarLargeButton1Click") : Tfrm_MainWindow::dxBarLargeButton1Click(); }
    void dxBarLargeButton14Click() override { record ? void(ran << "dxBarLargeButton14Click") : Tfrm_MainWindow::dxBarLargeButton14Click(); }
    void box_menu_refreshClick() override { record ? void(ran << "box_menu_refreshClick") : Tfrm_MainWindow::box_menu_refreshClick(); }
    void RefreshCompanyList() override { record ? void(ran << "RefreshCompanyList") : Tfrm_MainWindow::RefreshCompanyList(); }
    // Unlike its neighbours this override looks at no flag: the call is recorded in every test and
    // the base command is not reached through it.
    void dxBarLargeButton72Click() override { ran << "dxBarLargeButton72Click"; }
    void BarLargeButton_save_docClick() override { record ? void(ran << "BarLargeButton_save_docClick") : Tfrm_MainWindow::BarLargeButton_save_docClick(); }
    void dxBarButton232Click() override { record ? void(ran << "dxBarButton232Click") : Tfrm_MainWindow::dxBarButton232Click(); }
};


// the controls of a real card by name
struct CardControls {
    // Borrowed, not owned: the card has to outlive this helper. In taskCardInStep() it belongs to
    // the TModalWindow declared just before.
    QDialog* window;
    template <class T>
    T* get(const char* name) const
    {
        // The search goes through the whole tree of children and matches both name and class, so a
        // control that exists under the name but with another class also counts as missing.
        T* control = window->findChild<T*>(QLatin1String(name));
        // A missing control ends the whole test program with its name. QVERIFY cannot be used
        // here, because it leaves the function with a bare return and this one has to return a
        // pointer.
        if (!control)
            qFatal("the card has no %s", name);
        return control;
    }
};

// Makes the event a scheduler handler receives without a scheduler behind it. The standard roles
// are all empty values; the task is told by the two custom fields, whose names and values are
// listed in the same order. taskEvent(102, 2) is thus task 102 of counterparty 2, another user's.
views::SchedulerEvent taskEvent(int contactId, int companyId)
{
    return views::SchedulerEvent([] { return std::array<QVariant, views::SchedulerRoleCount>{}; },
                                 {QStringLiteral("ID_CONTACT"), QStringLiteral("ID_COMPANY")}, {contactId, companyId}, 0);
}

} // namespace

// One window, one login and one database serve all the tests. init() renews only the message
// script, the window records, the indicators and the recorded commands; rows and open lists carry
// over. A test that changes rows, replaces a list's SQL or swaps a server function therefore has
// to put them back itself, and each test moves its lists to the rows it needs instead of counting
// on a position.
class TestEditRights : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Made in initTestCase() and deleted in cleanupTestCase(); the tests in between share it.
    RecordingWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Created in initTestCase() with the window as parent, so it goes with the window and is not
    // deleted here. The editCheck rows refer to it by the word "parameters", which the lookup in
    // editCheck() translates to this pointer.
    ado::Query* parameters = nullptr;       // the project parameters (their list comes with the projects page)
    ado::Query* stepParameters = nullptr;

    // Runs the statement as the database owner, apart from the logged-in user's rights and from
    // the window's lists. A list that is already open shows the change only after it has been
    // reloaded.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    // Brings every list to its starting state, and serves both as the first opening and as the way
    // back for tests that closed a list or gave it other SQL. Both parameter queries must exist
    // before the call, because the loop at the end uses them without a check.
    void openAllLists()
    {
        testmain::openModuleLists(mw);
        mw->ADOQueryStockDocTovar->close();
        // The explicit order fixes which row comes first, instead of leaving it to the server,
        // which promises no order without ORDER BY.
        mw->ADOQueryStockDocTovar->setSql(QStringLiteral("SELECT * FROM LIST_STOCK_DOC_TOVAR ORDER BY ID_LIST_STOCK_DOC_TOVAR"));
        mw->ADOQueryStockDocTovar->open();
        mw->ADOQuery_LIST_ATTACH_DOC->close();
        // The module's own SQL is kept and only an order is added, so that "first row" has one
        // meaning: reloads() expects 451 there. The text is simply appended, so it works as long
        // as the module's SQL does not end in an ORDER BY of its own.
        mw->ADOQuery_LIST_ATTACH_DOC->setSql(mw->LoadModuleMainSql(12, mw->ADOQuery_LIST_ATTACH_DOC) + QStringLiteral("\nORDER BY ID_LIST_ATACH_DOC"));
        mw->ADOQuery_LIST_ATTACH_DOC->open();
        mw->ADOQuery_SELECT_LIST_SENDING_MAILS->close();
        mw->ADOQuery_SELECT_LIST_SENDING_MAILS->setSql(QStringLiteral("SELECT * FROM LIST_SENDING_EMAILS ORDER BY ID_LIST_SENDING_EMAILS"));
        mw->ADOQuery_SELECT_LIST_SENDING_MAILS->open();
        // Close and open, not open alone, so that rows are read afresh when the lists are already
        // open.
        for (ado::Query* q : {parameters, stepParameters}) {
            q->close();
            q->open();
        }
    }
    grid::TableView* viewOf(const QString& name) const { return mw->findChild<grid::TableView*>(name); }
    // The full set that resetIndicators() marks and editCheck() watches for stray changes. An
    // indicator added to the window has to be added here too, or a check that wrongly writes to it
    // would go unnoticed.
    QList<TBarStaticItem*> indicators() const
    {
        return {mw->dxBarStatic1, mw->dxBarStatic2, mw->dxBarStatic2_1, mw->dxBarStatic3, mw->dxBarStatic4,
                mw->dxBarStatic5, mw->dxBarStaticStockDocReadOnly};
    }
    // Puts a caption that no check writes: a granted check leaves an empty one, a refused one
    // "Read Only". Finding the marker afterwards proves that the check did not touch the indicator
    // at all, which an empty starting caption could not show.
    void resetIndicators()
    {
        for (TBarStaticItem* i : indicators()) {
            i->setCaption(Unchanged);
            i->setImageIndex(-1);
        }
    }
    // Texts of all kinds of message together, in contrast to script.texts() with a kind, which
    // documentCardOpener() uses to tell information windows from plain ones.
    QStringList allSaid() const { return script.texts(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The main window stays hidden in these tests, so a card that opens and closes may be the
        // last visible window. Without this line Qt would take that as the end of the application.
        qApp->setQuitOnLastWindowClosed(false);
        // The data module comes before the windows, since their queries use its connection;
        // cleanupTestCase() takes the two down in the opposite order.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // every row readable; editable only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // Manager 11 never logs in here. He exists so that rows can belong to somebody other than
        // user 10, which is what makes a check refuse.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        // a closing project state, so the projects list runs without its warning
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (90, 'Завершен', 'True')");
        // and a final step status, so that the project card's steps open without theirs
        exec("INSERT INTO LIST_PRIZNAK_STEP_PROGECT (PRIZNAK_STEP_PROGECT, FINAL) VALUES ('Готов', 'True')");
        // 1 the user's own; 2 another user's; 3 another user's, public
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, PUBLIC_COMPANY) VALUES "
             "(1, 'Своя', 10, 'False'), (2, 'Чужая', 11, 'False'), (3, 'Общая', 11, 'True')");
        // The four tasks cover the values the task card and the double clicks distinguish. ID_DEAL
        // is NULL, 0, -3 and 5; the project is NULL, 0, 301 and NULL. Task 102 is also the one of
        // another user's counterparty. Changing a value here changes the expected results in
        // taskCardInStep_data() and doubleClicks_data().
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, ID_DEAL, "
             "ID_LIST_PROJECT_COMPANY) VALUES (101, 1, 10, now(), NULL, NULL), (102, 2, 11, now(), 0, 0), "
             "(103, 1, 10, now(), -3, 301), (104, 1, 10, now(), 5, NULL)");
        // A project is given a counterparty and no manager of its own, so the right to it is found
        // through the counterparty: 301 leads to 1 and manager 10, 302 leads to 2 and manager 11.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (301, 1), (302, 2)");
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROJECT_COMPANY, PROPERTIES_PROGECT, "
             "VALUES_PROPERTIES_PROGECT) VALUES (301, 'Цвет', 'синий'), (302, 'Цвет', 'красный')");
        // Document 401 has no basis, 402 is based on 401, and 403 names 999, which does not exist.
        // Document 402 also differs from 401 in counterparty, project and deal (2, 301, 7 against
        // 1, 0, 0), so the fields of an opened card tell which of the two documents it was opened
        // for.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_DOC_OSNOV, ID_LIST_PROJECT_COMPANY, "
             "ID_DEAL, ID_TIP_DOC) VALUES (401, 1, 10, NULL, 0, 0, 3), (402, 2, 11, 401, 301, 7, 3), "
             "(403, 1, 10, 999, NULL, NULL, 3)");
        // Payment 501 is the user's own and has no project; 502 is another user's and has project
        // 301. The pair serves both the rights check and the double click on the project cell.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, ID_LIST_PROJECT_COMPANY) VALUES "
             "(501, 1, 10, NULL), (502, 2, 11, 301)");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER) VALUES (601, 1, 10), (602, 2, 11)");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC, ID_COMPANY, PRIM_TOVAR) VALUES "
             "(601, 1, 'Гвозди'), (602, 2, 'Шурупы')");
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY) VALUES (451, 1), (452, 2)");
        exec("INSERT INTO LIST_SENDING_EMAILS (ID_LIST_SENDING_EMAILS, NAME_SENDING) VALUES (701, 'Весна'), (702, 'Лето')");

        mw = testmain::newWindows<RecordingWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // "Own" in the rows above means ID_MANAGER 10. Were the login to give another number,
        // every expected right below would be wrong, so the run stops here.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // the parameter lists that their pages will own
        for (auto [query, view] : {std::pair{&parameters, mw->DBGrid_PROGECTSDBTableView1},
                                   std::pair{&stepParameters, mw->cxGridDBTableView1}}) {
            *query = new ado::Query(DataModule1->ADOConnection1, mw);
            (*query)->setSql(QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY ORDER BY ID_LIST_PROJECT_COMPANY"));
            // The pairs hold the addresses of the members, so the loop fills parameters and
            // stepParameters themselves. The data source then ties each query to its view; without
            // it the view would have no focused row to check.
            view->setDataSource(new ado::DataSource(*query, mw));
        }
        // Only now, because openAllLists() opens the two parameter queries made just above.
        openAllLists();
    }
    void cleanupTestCase()
    {
        // Windows first: the queries made in initTestCase() hang on the window and use the data
        // module's connection, which must still be there while they are destroyed.
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // Runs before every data row, not just once for each test function, so messages and window
    // records counted in a test are those of its own row.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        resetIndicators();
        mw->ran.clear();
        mw->record = false;
    }

    // Each grid's check: the focused row's counterparty and record decide; the tick column
    // and a public counterparty pass without a word and leave the indicator as it was.
    void editCheck_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("list");        // the list moved to the row
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("masterList");  // detail levels: their master moved too
        QTest::addColumn<QString>("masterKey");
        QTest::addColumn<int>("masterRow");
        // Kept apart from the caption because permission alone does not say what happened: true
        // goes with an empty caption when the check granted the edit, and with the untouched
        // marker when the tick column or the public flag let it pass.
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("caption");     // after the check
        const QString none;
        // The master arguments stand last so that most rows can leave them out, but the values are
        // streamed in the order of addColumn(), where the master comes before the permission. A
        // column added above has to be put at the same place in this chain.
        auto row = [&](const char* name, const char* view, const char* column, const char* list, const char* keyField,
                       int key, bool allowed, const char* indicator, const QString& caption, const char* master = "",
                       const char* masterKey = "", int masterRow = 0) {
            QTest::newRow(name) << QString::fromLatin1(view) << QString::fromLatin1(column) << QString::fromLatin1(list)
                                << QString::fromLatin1(keyField) << key << QString::fromLatin1(master)
                                << QString::fromLatin1(masterKey) << masterRow << allowed << QString::fromLatin1(indicator)
                                << caption;
        };
        const QString ro = QStringLiteral("Read Only");
        row("counterparty own", "dxDBGrid1DBBandedTableView1", "dxDBGrid1COUNTRY_COMPANY", "ADOQuery1", "ID_COMPANY", 1, true, "dxBarStatic1", "");
        row("counterparty other", "dxDBGrid1DBBandedTableView1", "dxDBGrid1COUNTRY_COMPANY", "ADOQuery1", "ID_COMPANY", 2, false, "dxBarStatic1", ro);
        // The row belongs to manager 11, the same one refused just above, so only the column can
        // explain why this edit passes. The other tick rows are built the same way.
        row("counterparty tick", "dxDBGrid1DBBandedTableView1", "dxDBGrid1ID_CH", "ADOQuery1", "ID_COMPANY", 2, true, "dxBarStatic1", Unchanged);
        // Counterparty 3 also belongs to manager 11; it passes by its public flag alone.
        row("counterparty public", "dxDBGrid1DBBandedTableView1", "dxDBGrid1COUNTRY_COMPANY", "ADOQuery1", "ID_COMPANY", 3, true, "dxBarStatic1", Unchanged);
        row("task own", "dxDBGrid2DBBandedTableView1", "dxDBGrid2DBBandedTableView1NAME_PROJECT", "ADOQuery_plan", "ID_CONTACT", 101, true, "dxBarStatic2", "");
        row("task other", "dxDBGrid2DBBandedTableView1", "dxDBGrid2DBBandedTableView1NAME_PROJECT", "ADOQuery_plan", "ID_CONTACT", 102, false, "dxBarStatic2", ro);
        row("task tick", "dxDBGrid2DBBandedTableView1", "dxDBGrid2ID_CH", "ADOQuery_plan", "ID_CONTACT", 102, true, "dxBarStatic2", Unchanged);
        row("project own", "DBGrid_PROGECTSDBBandedTableView1", "DBGrid_PROGECTSDBBandedTableView1Column3", "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 301, true, "dxBarStatic3", "");
        row("project other", "DBGrid_PROGECTSDBBandedTableView1", "DBGrid_PROGECTSDBBandedTableView1Column3", "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 302, false, "dxBarStatic3", ro);
        row("project tick", "DBGrid_PROGECTSDBBandedTableView1", "DBGrid_PROGECTSDBBandedTableView1ID_CH", "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 302, true, "dxBarStatic3", Unchanged);
        // The parameter row and the project are crossed on purpose. The focused parameter belongs
        // to project 302, another user's, while the projects list stands on 301; the edit is
        // allowed, so the right is taken from the projects list and not from the parameter row.
        // The next row swaps the two numbers and is refused.
        row("parameter of own project", "DBGrid_PROGECTSDBTableView1", "DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECT", "parameters", "ID_LIST_PROJECT_COMPANY", 302, true, "dxBarStatic3", "", "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 301);
        row("parameter of other project", "DBGrid_PROGECTSDBTableView1", "DBGrid_PROGECTSDBTableView1VALUES_PROPERTIES_PROGECT", "parameters", "ID_LIST_PROJECT_COMPANY", 301, false, "dxBarStatic3", ro, "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 302);
        // This view answers for the project's rights as well: it is refused by project 302 and
        // reports on the projects page's indicator.
        row("unshown parameters view", "cxGridDBTableView1", "cxGridDBTableView1VALUES_PROPERTIES_PROGECT", "stepParameters", "ID_LIST_PROJECT_COMPANY", 301, false, "dxBarStatic3", ro, "ADOQuery_select_project", "ID_LIST_PROJECT_COMPANY", 302);
        row("document own", "GridDBBandedTableView_DOCS", "GridDBBandedTableView_DOCSNAME_PROJECT", "ADOQuery_LIST_DOCUMENTS", "ID_DOC", 401, true, "dxBarStatic4", "");
        row("document other", "GridDBBandedTableView_DOCS", "GridDBBandedTableView_DOCSNAME_PROJECT", "ADOQuery_LIST_DOCUMENTS", "ID_DOC", 402, false, "dxBarStatic4", ro);
        row("document tick", "GridDBBandedTableView_DOCS", "GridDBBandedTableView_DOCSColumn1", "ADOQuery_LIST_DOCUMENTS", "ID_DOC", 402, true, "dxBarStatic4", Unchanged);
        row("payment own", "GridDBBandedTableViewMONY", "GridDBBandedTableViewMONYNAME_PROJECT", "ADOQuery_LIST_MONY", "ID_MANY", 501, true, "dxBarStatic5", "");
        row("payment other", "GridDBBandedTableViewMONY", "GridDBBandedTableViewMONYNAME_PROJECT", "ADOQuery_LIST_MONY", "ID_MANY", 502, false, "dxBarStatic5", ro);
        row("payment tick", "GridDBBandedTableViewMONY", "GridDBBandedTableViewMONYID_CH", "ADOQuery_LIST_MONY", "ID_MANY", 502, true, "dxBarStatic5", Unchanged);
        row("stock document own", "GridDBBandedTableViewStockDoc", "GridDBBandedTableViewStockDocID_LIST_STOCK_DOC", "ADOQueryStockDoc", "ID_LIST_STOCK_DOC", 601, true, "dxBarStaticStockDocReadOnly", "");
        row("stock document other", "GridDBBandedTableViewStockDoc", "GridDBBandedTableViewStockDocID_LIST_STOCK_DOC", "ADOQueryStockDoc", "ID_LIST_STOCK_DOC", 602, false, "dxBarStaticStockDocReadOnly", ro);
        row("stock document tick", "GridDBBandedTableViewStockDoc", "GridDBBandedTableViewStockDocID_CH", "ADOQueryStockDoc", "ID_LIST_STOCK_DOC", 602, true, "dxBarStaticStockDocReadOnly", Unchanged);
        // a goods line goes by its stock document, whatever line is focused
        row("goods line of own document", "GridStockDocDBTableViewTovar", "GridStockDocDBTableViewTovarQNT", "ADOQueryStockDocTovar", "ID_LIST_STOCK_DOC", 602, true, "dxBarStaticStockDocReadOnly", "", "ADOQueryStockDoc", "ID_LIST_STOCK_DOC", 601);
        row("goods line of other document", "GridStockDocDBTableViewTovar", "GridStockDocDBTableViewTovarQNT", "ADOQueryStockDocTovar", "ID_LIST_STOCK_DOC", 601, false, "dxBarStaticStockDocReadOnly", ro, "ADOQueryStockDoc", "ID_LIST_STOCK_DOC", 602);
    }
    void editCheck()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(QString, list);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        QFETCH(QString, masterList);
        QFETCH(QString, masterKey);
        QFETCH(int, masterRow);
        QFETCH(bool, allowed);
        QFETCH(QString, indicator);
        QFETCH(QString, caption);
        // The two parameter queries are members that were given no object name, so findChild()
        // could not find them by these words. All other lists are looked up in the window by name.
        auto query = [this](const QString& name) {
            if (name == QLatin1String("parameters"))
                return parameters;
            if (name == QLatin1String("stepParameters"))
                return stepParameters;
            return mw->findChild<ado::Query*>(name);
        };
        // The master is moved before the detail, so that the detail row located next is the one
        // focused when the check runs.
        if (!masterList.isEmpty())
            QVERIFY(query(masterList)->locate(masterKey, masterRow));
        QVERIFY(query(list)->locate(keyField, key));
        // After the moves, not before: moving through most of the lists clears the page's
        // indicator, which would wipe out the marker and make an untouched indicator look like a
        // granted one.
        resetIndicators();
        grid::TableView* v = viewOf(view);
        QVERIFY(v->OnEditing);
        // Starts as true, so a refusal has to be written by the handler, while a permission only
        // leaves the value alone.
        bool allow = true;
        v->OnEditing(v, v->columnByName(column), allow);
        QCOMPARE(allow, allowed);
        auto* item = mw->findChild<TBarStaticItem*>(indicator);
        QCOMPARE(item->caption(), caption);
        // The image goes with the refusal only. A granted check and an untouched indicator both
        // end with -1, the value resetIndicators() put there.
        QCOMPARE(item->imageIndex(), caption == QLatin1String("Read Only") ? TBarStaticItem::ReadOnlyImage : -1);
        // A refusal is shown by the indicator alone; a message window appears only when the check
        // itself fails, as in failingCheck().
        QVERIFY(script.said.empty());
        // the other pages' indicators are not touched
        for (TBarStaticItem* other : indicators())
            if (other != item)
                QCOMPARE(other->caption(), Unchanged);
    }

    // The public flag of the row as the grid holds it decides, without asking the
    // server (which stores the row as not public): the edit passes and the indicator
    // keeps the refusal it showed.
    void publicFlagOfTheGridRow()
    {
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 2));
        grid::TableView* v = mw->dxDBGrid1DBBandedTableView1;
        grid::Column* country = v->columnByName(QStringLiteral("dxDBGrid1COUNTRY_COMPANY"));
        bool allow = true;
        v->OnEditing(v, country, allow);
        QVERIFY(!allow);
        QCOMPARE(mw->dxBarStatic1->caption(), QStringLiteral("Read Only"));
        // Changes the value held by the grid row while the table on the server keeps 'False'. The
        // second check can pass only if it reads the flag from the grid.
        v->setValue(v->focusedRecord(), v->columnByName(QStringLiteral("dxDBGrid1DBBandedTableView1PUBLIC_COMPANY")),
                    QStringLiteral("True"));
        // Set again because the refusal above left it false, and the handler need not write
        // anything when it lets an edit pass.
        allow = true;
        v->OnEditing(v, country, allow);
        QVERIFY(allow);
        QCOMPARE(mw->dxBarStatic1->caption(), QStringLiteral("Read Only"));
        // Reads the rows again, so that the flag put into the grid does not let counterparty 2
        // pass in later tests.
        mw->ADOQuery1->requery();
    }

    // A refused cell stays closed, an allowed one opens; the indicator follows. The
    // grab shows the tasks page with its indicator in "Read Only".
    void refusedCellStaysClosed()
    {
        grid::TableView* v = mw->dxDBGrid2DBBandedTableView1;
        ui()->suiPageControl1->setCurrentIndex(1);
        mw->resize(1280, 800);
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 102));
        // Any column but the tick one would do; the tick column passes without a check and would
        // open even on this row.
        v->setFocusedColumn(v->columnByName(QStringLiteral("dxDBGrid2DBBandedTableView1NAME_PROJECT")));
        // The way a user's edit goes: the view asks OnEditing first and makes an editor only if
        // the answer stays true. The other checks call the handler directly, this one proves that
        // the view obeys it.
        v->showEditor();
        QVERIFY(!v->activeEditor());
        QCOMPARE(mw->dxBarStatic2->caption(), QStringLiteral("Read Only"));
        // The tasks page has two indicators. The grid's check writes to the first; the second
        // belongs to the scheduler's checks, as schedulerChecks() shows from the other side.
        QCOMPARE(mw->dxBarStatic2_1->caption(), Unchanged);
        mw->dxBarStatic2_1->setCaption(QStringLiteral("Read Only"));   // as the planner's check leaves it
        mw->dxBarStatic2_1->setImageIndex(TBarStaticItem::ReadOnlyImage);
        mw->grab();   // lays the hidden window out
        QCoreApplication::processEvents();
        testenv::grabTo(mw, QStringLiteral("editrights_read_only_indicator.png"));
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 101));
        v->showEditor();
        QVERIFY(v->activeEditor());
        QCOMPARE(mw->dxBarStatic2->caption(), QString());
        // Closes the editor, so that the next test does not start with a cell still being edited.
        QTest::keyClick(v->activeEditor(), Qt::Key_Escape);
    }

    // A check that fails says so, keeps the cell closed and the indicator as it was.
    void failingCheck()
    {
        // Replaces the function that finds a counterparty's manager with one that always raises an
        // error, so the check fails on the server while the connection itself stays usable.
        exec("CREATE OR REPLACE FUNCTION dbo.GET_ID_MANAGER_TO_COMPANY(ID_COMPANY integer) RETURNS integer "
             "LANGUAGE plpgsql STABLE AS $$ BEGIN RAISE EXCEPTION 'нет связи с проверкой'; END $$");
        // A guard and not a last line, because a failed QVERIFY returns at once, and the broken
        // function would then fail every later check too.
        auto restore = qScopeGuard([this] {
            // The argument name and the return type repeat those above, since CREATE OR REPLACE
            // FUNCTION may not change them. The body uses $1 because the bare name ID_COMPANY
            // would mean the table's column, and the condition would hold for every row.
            exec("CREATE OR REPLACE FUNCTION dbo.GET_ID_MANAGER_TO_COMPANY(ID_COMPANY integer) RETURNS integer "
                 "LANGUAGE sql STABLE AS $$ SELECT c.ID_MANAGER FROM dbo.COMPANY AS c WHERE c.ID_COMPANY = $1 $$");
        });
        mw->ShowEditRight(mw->dxBarStatic5, false);
        QVERIFY(mw->ADOQuery_LIST_MONY->locate(QStringLiteral("ID_MANY"), 501));
        mw->ShowEditRight(mw->dxBarStatic5, false);   // the move cleared it
        grid::TableView* v = mw->GridDBBandedTableViewMONY;
        v->setFocusedColumn(v->columnByName(QStringLiteral("GridDBBandedTableViewMONYNAME_PROJECT")));
        v->showEditor();
        QVERIFY(!v->activeEditor());
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said[0].text.startsWith(CheckFailed));
        QVERIFY(script.said[0].text.contains(QStringLiteral("нет связи с проверкой")));
        QCOMPARE(mw->dxBarStatic5->caption(), QStringLiteral("Read Only"));
        // the scheduler's checks too: the event stays where it is
        mw->ResetReadOnlyIndicator(mw->dxBarStatic2_1);
        // True before the call, so the failed check itself has to turn it to false. The caption
        // stays as empty as the reset left it: a failure is neither a refusal nor a grant.
        bool allow = true;
        mw->cxScheduler1BeforeDragEvent(taskEvent(101, 1), allow);
        QVERIFY(!allow);
        QCOMPARE(mw->dxBarStatic2_1->caption(), QString());
        // Counts the whole test: one message from the grid's check and one from the drag.
        QCOMPARE(script.said.size(), size_t(2));
    }

    // Dragging and stretching an event ask the right of its task by its custom fields.
    void schedulerChecks_data()
    {
        // Each contact is paired with the counterparty it has in the seeded rows: 101 and 104 with
        // 1, 102 with 2. Both numbers go into the event's custom fields.
        QTest::addColumn<bool>("sizing");
        QTest::addColumn<int>("contact");
        QTest::addColumn<int>("company");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("drag own") << false << 101 << 1 << true;
        QTest::newRow("drag other") << false << 102 << 2 << false;
        QTest::newRow("stretch own") << true << 104 << 1 << true;
        QTest::newRow("stretch other") << true << 102 << 2 << false;
    }
    void schedulerChecks()
    {
        QFETCH(bool, sizing);
        QFETCH(int, contact);
        QFETCH(int, company);
        QFETCH(bool, allowed);
        bool allow = true;
        if (sizing)
            mw->cxScheduler1BeforeSizingEvent(taskEvent(contact, company), allow);
        else
            mw->cxScheduler1BeforeDragEvent(taskEvent(contact, company), allow);
        QCOMPARE(allow, allowed);
        QCOMPARE(mw->dxBarStatic2_1->caption(), allowed ? QString() : QStringLiteral("Read Only"));
        // The grid's indicator on the same page must not answer for the scheduler.
        QCOMPARE(mw->dxBarStatic2->caption(), Unchanged);
    }

    // A move through a list clears its page's refusal; the documents' stays.
    void resetsAfterScroll_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("indicatorNames");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("counterparties") << "ADOQuery1" << QStringList{"dxBarStatic1"} << true;
        // Two names, because the grid and the scheduler each have an indicator on the tasks page
        // and one move through the list has to clear both.
        QTest::newRow("tasks") << "ADOQuery_plan" << QStringList{"dxBarStatic2", "dxBarStatic2_1"} << true;
        QTest::newRow("finance") << "ADOQuery_LIST_MONY" << QStringList{"dxBarStatic5"} << true;
        QTest::newRow("stock documents") << "ADOQueryStockDoc" << QStringList{"dxBarStaticStockDocReadOnly"} << true;
        QTest::newRow("documents") << "ADOQuery_LIST_DOCUMENTS" << QStringList{"dxBarStatic4"} << false;
    }
    void resetsAfterScroll()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, indicatorNames);
        QFETCH(bool, cleared);
        // The refusal is put there by the window's own routine, so caption and image are those of
        // a real refusal and both can be seen to go.
        for (const QString& name : indicatorNames)
            mw->ShowEditRight(mw->findChild<TBarStaticItem*>(name), false);
        ado::Query* q = mw->findChild<ado::Query*>(list);
        // first() alone might not move a list that already stands on its first row. The step to
        // the second row is a real move in any case, and each of these lists has at least two
        // rows.
        q->first();
        q->next();
        for (const QString& name : indicatorNames) {
            auto* item = mw->findChild<TBarStaticItem*>(name);
            QCOMPARE(item->caption(), cleared ? QString() : QStringLiteral("Read Only"));
            QCOMPARE(item->imageIndex(), cleared ? -1 : TBarStaticItem::ReadOnlyImage);
        }
    }

    // An open task card follows the task list: editable or not, and which deal button
    // it shows.
    void taskCardInStep_data()
    {
        // The expected values follow two rules. "To deal" is shown for ID_DEAL NULL, 0 or negative
        // (101, 102, 103) and gives way to "open deal" for a positive one (104). It is enabled
        // when the task is editable and deals may be added: 102 fails the first condition, the
        // last row the second. For 104 it is enabled although hidden.
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("blockDealAdd");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("toDealShown");
        QTest::addColumn<bool>("toDealEnabled");
        QTest::newRow("own, ID_DEAL NULL") << 101 << false << true << true << true;
        QTest::newRow("other's, ID_DEAL 0") << 102 << false << false << true << false;
        QTest::newRow("own, ID_DEAL negative") << 103 << false << true << true << true;
        QTest::newRow("own, ID_DEAL positive") << 104 << false << true << false << true;
        QTest::newRow("own, deals may not be added") << 101 << true << true << true << false;
    }
    void taskCardInStep()
    {
        QFETCH(int, task);
        QFETCH(bool, blockDealAdd);
        QFETCH(bool, editable);
        QFETCH(bool, toDealShown);
        QFETCH(bool, toDealEnabled);
        // the real task card open on the tasks list, as its double click leaves it
        tasks::InstallTaskCardWindows();
        const bool openBefore = DataModule1->TaskCardOpen;
        // A copy, so the change made through ModuleRights[20] on the next line does not reach it.
        const TModuleRights dealRights = DataModule1->ModuleRights.value(20);
        DataModule1->ModuleRights[20].BlockAddButton = blockDealAdd;
        // Declared before the card window, so it runs after the card has been destroyed, and
        // whatever closing the card does to the open flag is overwritten with the value from
        // before the test.
        auto restore = qScopeGuard([&] {
            DataModule1->TaskCardOpen = openBefore;
            DataModule1->ModuleRights[20] = dealRights;
        });
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), task));
        TModalWindow cardWindow(QStringLiteral("Tfrm_TaskDescript"), true);
        cardWindow.SetObject("CallerDataSource", mw->DataSource_plan).SetObject("CallerDataSet", mw->ADOQuery_plan);
        QDialog* const realCard = cardWindow.Window();
        // show() and not a modal call, which would hold the test until the card was closed. The
        // events are then processed so that the card finishes opening before it is looked at.
        realCard->show();
        QCoreApplication::processEvents();
        // The window updates the card only while this flag is set; without it the moves below
        // would change nothing and the comparisons would show only the state the card opened in.
        QVERIFY(DataModule1->TaskCardOpen);
        const CardControls card{realCard};
        // from the opposite state, so that every control is seen to change
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), editable ? 102 : 101));
        // Back from the opposite row: for task 101 the list goes to 102 and returns, for 102 it
        // goes by way of 101. The controls are thus switched by the move and not just left as the
        // card opened.
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), task));
        // isHidden() looks at the control's own state. isVisible() would also be false when some
        // parent, such as a page not in front, is not shown.
        QCOMPARE(!card.get<QGroupBox>("GroupBox_read_only")->isHidden(), !editable);
        for (const char* name : {"DBLookupComboBox_tip", "DBLookupComboBox_priznak", "DBLookupComboBox_kl"})
            QCOMPARE(card.get<QComboBox>(name)->isEnabled(), editable);
        // The memos are made read-only instead of disabled, so their state is asked differently
        // from that of the combo boxes above.
        for (const char* name : {"DBMemo_cel", "DBMemo_rezul", "cxMemoResultAlgorithm"})
            QCOMPARE(card.get<QPlainTextEdit>(name)->isReadOnly(), !editable);
        QAbstractButton* companyButton = EditorButtonOf(card.get<QWidget>("DBButtonEdit_company"), 0);
        QVERIFY(companyButton);
        QCOMPARE(companyButton->isEnabled(), editable);
        QCOMPARE(card.get<QPushButton>("cxButtonCopyToResult")->isEnabled(), editable);
        // the card's commands (the rights routine also names two the card does not have)
        for (const char* name : {"dxBarButton4", "dxBarButton5"})
            QCOMPARE(card.get<QAction>(name)->isEnabled(), editable);
        QCOMPARE(card.get<grid::CardView>("GridDBCardView_ADD_FIELD")->editing(), editable);
        QCOMPARE(!card.get<QPushButton>("cxButtonToDeal")->isHidden(), toDealShown);
        QCOMPARE(!card.get<QPushButton>("cxButtonOpenDeal")->isHidden(), !toDealShown);
        QCOMPARE(card.get<QPushButton>("cxButtonToDeal")->isEnabled(), toDealEnabled);
        // without the card's open flag the card is left alone
        DataModule1->TaskCardOpen = false;
        // The list now stands on a task with the opposite right. The button still showing the old
        // state proves that the card was not touched.
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), editable ? 102 : 101));
        QCOMPARE(card.get<QPushButton>("cxButtonCopyToResult")->isEnabled(), editable);
    }

    // The reloads: a closed list is left alone; an open one comes back on the same key,
    // or on its first row when that row is gone.
    void reloads_data()
    {
        // The current row is never the list's first one, so coming back to the key cannot be
        // confused with falling to the first row.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("first");
        QTest::newRow("mailings") << "dxBarButton270" << "ADOQuery_SELECT_LIST_SENDING_MAILS" << "LIST_SENDING_EMAILS"
                                  << "ID_LIST_SENDING_EMAILS" << 702 << 701;
        QTest::newRow("documents") << "dxBarButton233" << "ADOQuery_LIST_DOCUMENTS" << "LIST_DOCUMENTS" << "ID_DOC" << 403 << 401;
        QTest::newRow("attached files") << "dxBarButton234" << "ADOQuery_LIST_ATTACH_DOC" << "LIST_ATACH_DOCUMENTS"
                                        << "ID_LIST_ATACH_DOC" << 452 << 451;
        QTest::newRow("finance") << "dxBarButton235" << "ADOQuery_LIST_MONY" << "LIST_MANYS" << "ID_MANY" << 502 << 501;
        QTest::newRow("stock documents") << "dxBarButton294" << "ADOQueryStockDoc" << "LIST_STOCK_DOC"
                                         << "ID_LIST_STOCK_DOC" << 602 << 601;
    }
    void reloads()
    {
        QFETCH(QString, command);
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, current);
        QFETCH(int, first);
        ado::Query* q = mw->findChild<ado::Query*>(list);
        QAction* action = mw->findChild<QAction*>(command);
        // Takes the added row away and reopens every list even when a comparison fails halfway, as
        // later tests count on the seeded rows.
        auto restore = qScopeGuard([&] {
            exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 999999").arg(table, key));
            openAllLists();
        });
        // The command is first tried on a closed list, which it must not open.
        q->close();
        action->trigger();
        QVERIFY(!q->active());
        q->open();
        // Counted after opening again, so the comparison below sees exactly the one row added
        // meanwhile.
        const int rows = q->recordCount();
        QVERIFY(q->locate(key, current));
        exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (999999)").arg(table, key));
        // Documents, payments and stock documents get a counterparty for the new row. The mailings
        // and the attached files are expected to show it without one.
        if (list != QLatin1String("ADOQuery_SELECT_LIST_SENDING_MAILS") && list != QLatin1String("ADOQuery_LIST_ATTACH_DOC"))
            exec(QStringLiteral("UPDATE %1 SET ID_COMPANY = 1 WHERE %2 = 999999").arg(table, key));
        action->trigger();
        QCOMPARE(q->recordCount(), rows + 1);
        QCOMPARE(q->fieldByName(key).asInteger(), current);
        // Moves the current row's key out of the way, for example 403 to 1000403. The list can no
        // longer find the old key, yet the row is not deleted and the same step backwards restores
        // it below.
        exec(QStringLiteral("UPDATE %1 SET %2 = %2 + 1000000 WHERE %2 = %3").arg(table, key).arg(current));
        action->trigger();
        // The key the list stood on no longer exists, so the reload has to end on the smallest
        // seeded key, 401 for the documents.
        QCOMPARE(q->fieldByName(key).asInteger(), first);
        // The condition needs the shifted key, hence current + 1000000; with the old one no row
        // would match.
        exec(QStringLiteral("UPDATE %1 SET %2 = %2 - 1000000 WHERE %2 = %3").arg(table, key).arg(current + 1000000));
        QVERIFY(script.said.empty());
    }

    // Double clicks: the project cells open the project card or say the row has none,
    // "На основании" opens the document it was made from or says there is none, any
    // other cell runs the page's "Подробнее" (only the tasks' takes the click).
    void doubleClicks_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("said");        // information window
        QTest::addColumn<QString>("window");      // the window opened
        QTest::addColumn<QVariantMap>("fields");  // some of its fields
        QTest::addColumn<bool>("handled");
        // The messages are spelled with this Latin letter among Cyrillic ones. It looks the same
        // but is a different character, so the expected texts are put together from pieces to make
        // it visible; typing the word in Cyrillic would fail the comparison.
        const QString e = QStringLiteral("e");   // the Latin letter in "проeкт"
        QTest::newRow("task without project (NULL)")
            << "dxDBGrid2DBBandedTableView1" << "dxDBGrid2DBBandedTableView1NAME_PROJECT" << "ADOQuery_plan" << "ID_CONTACT" << 101
            << QStringLiteral("Данная задача не является частью про") + e + QStringLiteral("кта.") << QString() << QVariantMap{} << false;
        QTest::newRow("task without project (0)")
            << "dxDBGrid2DBBandedTableView1" << "dxDBGrid2DBBandedTableView1NAME_PROJECT" << "ADOQuery_plan" << "ID_CONTACT" << 102
            << QStringLiteral("Данная задача не является частью про") + e + QStringLiteral("кта.") << QString() << QVariantMap{} << false;
        QTest::newRow("task's project")
            << "dxDBGrid2DBBandedTableView1" << "dxDBGrid2DBBandedTableView1NAME_PROJECT" << "ADOQuery_plan" << "ID_CONTACT" << 103
            << QString() << "Tfrm_Project" << QVariantMap{{"ProjectId", 301}} << false;
        // The only row with handled set: here the handler reports the click as taken.
        QTest::newRow("task's other cell")
            << "dxDBGrid2DBBandedTableView1" << "dxDBGrid2DBBandedTableView1ID_CONTACT" << "ADOQuery_plan" << "ID_CONTACT" << 104
            << QString() << "Tfrm_TaskDescript" << QVariantMap{} << true;
        QTest::newRow("document without basis (NULL)")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSTIP_DOCUMENT2" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 401
            << QStringLiteral(" Графа [Документ на основании] не заполнена ") << QString() << QVariantMap{} << false;
        // Document 403 names basis 999, which is not in the table; the answer is the same as for
        // an empty basis.
        QTest::newRow("document basis pointing nowhere")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSTIP_DOCUMENT2" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 403
            << QStringLiteral(" Графа [Документ на основании] не заполнена ") << QString() << QVariantMap{} << false;
        // The click is on 402, but the fields are those of its basis 401: counterparty 1, no
        // project and no deal. Had the card opened for the clicked row they would be 2, 301 and 7,
        // as in the row for the other cell further down.
        QTest::newRow("document basis")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSTIP_DOCUMENT2" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 402
            << QString() << "Tfrm_InsertDoc"
            << QVariantMap{{"CompanyId", 1}, {"IsNew", false}, {"ProjectId", 0}, {"DealId", 0}} << false;
        QTest::newRow("document without project")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSNAME_PROJECT" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 401
            << QStringLiteral("Данный документ не является частью про") + e + QStringLiteral("кта.") << QString() << QVariantMap{} << false;
        QTest::newRow("document's project")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSNAME_PROJECT" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 402
            << QString() << "Tfrm_Project" << QVariantMap{{"ProjectId", 301}} << false;
        QTest::newRow("document's other cell")
            << "GridDBBandedTableView_DOCS" << "GridDBBandedTableView_DOCSID_DOC" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 402
            << QString() << "Tfrm_InsertDoc"
            << QVariantMap{{"CompanyId", 2}, {"IsNew", false}, {"ProjectId", 301}, {"DealId", 7}} << false;
        QTest::newRow("payment without project")
            << "GridDBBandedTableViewMONY" << "GridDBBandedTableViewMONYNAME_PROJECT" << "ADOQuery_LIST_MONY" << "ID_MANY" << 501
            << QStringLiteral("Запись не является частью про") + e + QStringLiteral("кта.") << QString() << QVariantMap{} << false;
        QTest::newRow("payment's project")
            << "GridDBBandedTableViewMONY" << "GridDBBandedTableViewMONYNAME_PROJECT" << "ADOQuery_LIST_MONY" << "ID_MANY" << 502
            << QString() << "Tfrm_Project" << QVariantMap{{"ProjectId", 301}} << false;
        // Payment 502 has a project, yet a click outside the project cell opens the payment
        // itself, with the key of the focused row.
        QTest::newRow("payment's other cell")
            << "GridDBBandedTableViewMONY" << "GridDBBandedTableViewMONYID_MANY" << "ADOQuery_LIST_MONY" << "ID_MANY" << 502
            << QString() << "Tfrm_UpdateMany" << QVariantMap{{"PaymentId", 502}, {"CallerKind", 1}} << false;
    }
    void doubleClicks()
    {
        QFETCH(QString, view);
        QFETCH(QString, column);
        QFETCH(QString, list);
        QFETCH(QString, keyField);
        QFETCH(int, key);
        QFETCH(QString, said);
        QFETCH(QString, window);
        QFETCH(QVariantMap, fields);
        QFETCH(bool, handled);
        // the real payment, project, task and document cards, read while they are up and closed unused
        finance::InstallFinanceWindows();
        testwin::watch(QStringLiteral("Tfrm_UpdateMany"));
        deals_projects::InstallProjectCardWindows();
        tasks::InstallTaskCardWindows();
        documents::InstallDocumentWindows();
        // All four kinds of card are watched for every row, so a wrong card is recorded too and
        // fails the comparison of class names. The watches are set each time because init() resets
        // them.
        testwin::watch(QStringLiteral("Tfrm_Project"));
        testwin::watch(QStringLiteral("Tfrm_TaskDescript"));
        testwin::watch(QStringLiteral("Tfrm_InsertDoc"));
        ado::Query* q = mw->findChild<ado::Query*>(list);
        QVERIFY(q->locate(keyField, key));
        grid::TableView* v = viewOf(view);
        bool took = false;
        // The handler is called directly with the focused record, so locate() above decides which
        // row is clicked.
        v->OnCellDblClick(v, v->focusedRecord(), v->columnByName(column), took);
        QCOMPARE(took, handled);
        // Joined into one string, so that no message gives an empty text and a second message
        // would fail the comparison as well.
        QCOMPARE(allSaid().join(QLatin1Char('|')), said);
        const QList<Record> records = testwin::records();
        QCOMPARE(records.size(), window.isEmpty() ? 0 : 1);
        if (window.isEmpty())
            return;
        QCOMPARE(records[0].className, window);
        QVERIFY(records[0].shown);
        // Only the fields named in the data row are compared; an empty map checks that the card
        // opened and nothing more.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            QCOMPARE(records[0].fields.value(it.key()), it.value());
        if (window == QLatin1String("Tfrm_InsertDoc")) {
            // the based-on document opens over the data module's one-document list
            QObject* listGiven = records[0].fields.value("ListQuery").value<QObject*>();
            // A card opened from the basis cell, recognised by the end of the column name, must
            // not work over the documents page's list, which still stands on the clicked document.
            // Both arms are cast to QObject* to match the type read from the record.
            QCOMPARE(listGiven, column.endsWith(QLatin1String("TIP_DOCUMENT2"))
                                    ? static_cast<QObject*>(DataModule1->ADOQuery_DOC_NA_OSNOV)
                                    : static_cast<QObject*>(mw->ADOQuery_LIST_DOCUMENTS));
        }
    }

    // "Документ" of the projects grid menu: a new document of the current project, or
    // the message for a closed or empty list.
    void newDocumentOfProject()
    {
        // the real card; a new one asks its type first, in the real picker closed unused
        documents::InstallDocumentWindows();
        testwin::watch(QStringLiteral("Tfrm_InsertDoc"));
        testwin::watch(QStringLiteral("Tfrm_SetTipDocument"));
        QVERIFY(mw->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 302));
        ui()->dxBarLargeButtonOpenDocFromProject->trigger();
        // Filtered by class, because the type picker is watched as well and may have a record of
        // its own.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertDoc")).size(), 1);
        const Record r = testwin::recordsOf(QStringLiteral("Tfrm_InsertDoc"))[0];
        QCOMPARE(r.fields.value("CompanyId"), QVariant(2));
        QCOMPARE(r.fields.value("ProjectId"), QVariant(302));
        QCOMPARE(r.fields.value("IsNew"), QVariant(true));
        // The new card is given no list to work over, unlike the cards opened from a documents row
        // in doubleClicks().
        QCOMPARE(r.fields.value("ListQuery").value<QObject*>(), nullptr);
        const QString text = QStringLiteral("Список [про") + QLatin1Char('e') + QStringLiteral("ктов] не заполнен, про")
                             + QLatin1Char('e') + QStringLiteral("кт не указан.");
        mw->ADOQuery_select_project->close();
        ui()->dxBarLargeButtonOpenDocFromProject->trigger();
        // An open list with no rows, the second way of having no current project; the closed list
        // was tried just before.
        mw->ADOQuery_select_project->setSql(QStringLiteral("SELECT * FROM LIST_PROJECT_COMPANY WHERE false"));
        mw->ADOQuery_select_project->open();
        ui()->dxBarLargeButtonOpenDocFromProject->trigger();
        // the new card, closed unused, asked about its unsaved changes (answered "no")
        QCOMPARE(allSaid(), (QStringList{QStringLiteral("Cохранить изменения ?"), text, text}));
        // Still the one card from the first click: neither message is followed by a window.
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertDoc")).size(), 1);
        // Gives the projects list its usual SQL and rows back for the tests after this one.
        openAllLists();
    }

    // The document card opener: the closed and empty lists' messages, and printing
    // without showing the card.
    void documentCardOpener()
    {
        // the real card, printed through the printing link that records what it prints
        documents::InstallDocumentWindows();
        testwin::watch(QStringLiteral("Tfrm_InsertDoc"));
        QStringList printed;
        // Becomes null by itself when the card is destroyed, which lets the end of the test check
        // that printing leaves no card behind.
        QPointer<Tfrm_InsertDoc> card;
        // The link is shared by the whole program and this function refers to local variables, so
        // it is cleared below, before they go out of scope.
        documents::DocumentCardLinks().PrintDocument = [&](Tfrm_InsertDoc& c) {
            card = &c;
            printed << QStringLiteral("%1/%2/%3/%4/%5").arg(c.CompanyId).arg(c.DocTypeId).arg(c.ProjectId).arg(c.DealId)
                           .arg(c.isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
        };
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE ID_DOC = 402"));
        mw->OpenDocumentCard(2, &list, false, false, 0, 0);
        list.open();
        // The one call that prints. Of the expected "2/3/301/7/hidden", the counterparty, project
        // and deal are the arguments given here, while the type 3 comes from ID_TIP_DOC of row
        // 402.
        mw->OpenDocumentCard(2, &list, false, true, 301, 7);
        list.setSql(QStringLiteral("SELECT * FROM LIST_DOCUMENTS WHERE false"));
        list.close();
        list.open();
        mw->OpenDocumentCard(2, &list, false, false, 0, 0);
        // The closed and the empty list each give one message, and of different kinds; comparing
        // whole lists also shows that the printing call between them said nothing.
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Документ не выбран, список документов пуст.")});
        QCOMPARE(script.texts(TMessageScript::Plain),
                 QStringList{QStringLiteral("Список документов пуст, добавьте сначала новый документ")});
        documents::DocumentCardLinks().PrintDocument = nullptr;
        // printed once, with the row's type, never shown, and gone after
        QCOMPARE(printed, QStringList{QStringLiteral("2/3/301/7/hidden")});
        QVERIFY(testwin::records().isEmpty());
        QVERIFY(card.isNull());
        // no hook: the failure text in the information window
        RemoveWindowHook(QStringLiteral("Tfrm_InsertDoc"));
        // No list is given, so neither of the list messages stands in the way and the call gets as
        // far as making the window, whose hook has just been removed. last() is used because the
        // earlier information message is still in the script.
        mw->OpenDocumentCard(0, nullptr, true, false, 0, 0);
        QVERIFY(script.texts(TMessageScript::Info).last().startsWith(QStringLiteral("Ошибка вызова окна  Tfrm_InsertDoc")));
    }

    // Insert, Enter and F5 in an editor of the counterparties and the documents run
    // the page's commands; other keys run nothing.
    void editorKeys_data()
    {
        // An empty command means that the key must run nothing. Return and Enter are separate rows
        // because Qt gives the main key and the one on the number pad different codes.
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("command");
        QTest::newRow("counterparties Insert") << "dxDBGrid1DBBandedTableView1" << int(Qt::Key_Insert) << "dxBarLargeButton1Click";
        QTest::newRow("counterparties Return") << "dxDBGrid1DBBandedTableView1" << int(Qt::Key_Return) << "dxBarLargeButton14Click";
        QTest::newRow("counterparties Enter") << "dxDBGrid1DBBandedTableView1" << int(Qt::Key_Enter) << "dxBarLargeButton14Click";
        QTest::newRow("counterparties F5") << "dxDBGrid1DBBandedTableView1" << int(Qt::Key_F5) << "RefreshCompanyList";
        QTest::newRow("counterparties Delete") << "dxDBGrid1DBBandedTableView1" << int(Qt::Key_Delete) << QString();
        QTest::newRow("documents Insert") << "GridDBBandedTableView_DOCS" << int(Qt::Key_Insert) << "dxBarLargeButton72Click";
        QTest::newRow("documents Return") << "GridDBBandedTableView_DOCS" << int(Qt::Key_Return) << "BarLargeButton_save_docClick";
        QTest::newRow("documents F5") << "GridDBBandedTableView_DOCS" << int(Qt::Key_F5) << "dxBarButton232Click";
        QTest::newRow("documents a letter") << "GridDBBandedTableView_DOCS" << int(Qt::Key_A) << QString();
    }
    void editorKeys()
    {
        QFETCH(QString, view);
        QFETCH(int, key);
        QFETCH(QString, command);
        // Switches to recording, so that the keys do not really open cards, save or reload the
        // lists.
        mw->record = true;
        grid::TableView* v = viewOf(view);
        QVERIFY(v->OnEditKeyDown);
        // The handler is called directly with the view's first column; no editor has to be open.
        v->OnEditKeyDown(v, v->columns().first(), key);
        QCOMPARE(mw->ran, command.isEmpty() ? QStringList{} : QStringList{command});
        // a grid without page commands has no such handler
        QVERIFY(!mw->cxGridDBTableView1->OnEditKeyDown);
    }

    // "Сохранить" of the counterparties posts a pending change only; a refused one is said.
    void counterpartySave()
    {
        // (the counterparty page names the table its list writes to)
        mw->ADOQuery1->setUpdateTable(QStringLiteral("COMPANY"));
        // The key says which row a posted change is written to; together with the table name it
        // has to be set before the first edit below.
        mw->ADOQuery1->setKeyFields({QStringLiteral("ID_COMPANY")});
        // The real command runs here, since record is false. With no change pending it must stay
        // silent, which the empty message list further down confirms.
        mw->dxBarLargeButton14Click();   // nothing pending
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 1));
        mw->ADOQuery1->edit();
        mw->ADOQuery1->fieldByName(QStringLiteral("COUNTRY_COMPANY")).setValue(QStringLiteral("Россия"));
        mw->dxBarLargeButton14Click();
        QCOMPARE(allSaid().join(QLatin1Char('|')), QString());
        // Read from the server by a separate query, so the value is known to have been stored and
        // not merely kept in the list.
        QCOMPARE(testdb::scalarAsOwner(db.database, "SELECT COUNTRY_COMPANY FROM COMPANY WHERE ID_COMPANY = 1").toString(),
                 QStringLiteral("Россия"));
        mw->ADOQuery1->edit();
        // Counterparty 2 already has this key, so the server refuses the change when it is posted.
        mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).setValue(2);   // a key another row has
        mw->dxBarLargeButton14Click();
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said[0].text.startsWith(QStringLiteral("Ошибка  сохранения: ")));
        // The refused change is still pending in the list; dropping it keeps a later move or close
        // from trying to post it again.
        mw->ADOQuery1->cancel();
    }
};

// Qt Test runs the slots in the order they are declared, each once for every row of its _data
// function. The moc file is included below because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestEditRights)
#include "tst_editrights.moc"
