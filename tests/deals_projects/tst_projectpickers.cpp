// The counterparty project picker and the parameter value dialog on the real main window,
// logged in against a real PostgreSQL as the program's restricted login, offscreen: the
// toggle and the search over the counterparties' data (only projects the user may read),
// literal search texts, what each caller kind gets, the colours, and the values the
// dialog writes from each page for each caller.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "PickerHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_Project.h"
#include "Tfrm_SelectValuePrametrs.h"
#include "Tfrm_SetProcess.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SelectValuePrametrs.h"
#include "ui_Tfrm_SetProcess.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// Both users get this one password; the tests log in only as "admin".
const QString Password = QStringLiteral("Пароль-1");
// searchAreas() plants this text in the counterparties' data and searches for it.
// searchWithoutTextOrArea() needs it to be absent from every counterparty name, so planted copies
// must not outlive their test.
const QString Token = QStringLiteral("Зенит");
}

// One database, one login and one main window serve the whole run, so the tests share their rows.
// A test that stores something puts the seeded values back at its end, and a new test must do the
// same or later ones will see its data.
class TestProjectPickers : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created in initTestCase() and freed by deleteWindows() in cleanupTestCase(); no smart
    // pointer owns it.
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Plays the query of the window that opened the picker. The picker holds only a raw pointer to
    // it, so every picker has to be gone before init() replaces this query for the next test.
    std::unique_ptr<ado::Query> caller;

    // Runs beside the program's own connection. scalar() below therefore sees what is really
    // stored, not an edit still waiting in one of the program's datasets; valuePages() relies on
    // that difference.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }

    // the picker for a counterparty, shown as its callers show it
    std::unique_ptr<Tfrm_SetProcess> picker(int company, int kind = 5)
    {
        // The fields are set before show(), so the window opens with its counterparty, kind and
        // caller already known. processEvents() then lets work queued by showing it finish before
        // a test looks at the lists.
        auto p = std::make_unique<Tfrm_SetProcess>(nullptr);
        p->CompanyId = company;
        p->CallerKind = kind;
        p->CallerQuery = caller.get();
        p->show();
        QCoreApplication::processEvents();
        return p;
    }
    // Reads the project ids from the dataset rather than the grid, and sorts them so that expected
    // lists do not depend on the query's order.
    static QList<int> listed(Tfrm_SetProcess* p)
    {
        QList<int> ids;
        ado::Query* q = p->ADOQuery_select_project;
        const int key = q->fieldIndex(QStringLiteral("ID_LIST_PROJECT_COMPANY"));
        q->forEachRow([&](int row) { ids << q->value(row, key).toInt(); });
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Reads the parameter names from the grid, as displayed, for the project that is current in
    // the list. recordOfRow() turns a visible row into its record, and the order is kept, so
    // expected lists must follow the order on screen.
    static QStringList parametersShown(Tfrm_SetProcess* p)
    {
        QStringList out;
        grid::TableView* v = p->DBGrid_PROGECTSDBTableView1;
        for (int r = 0; r < v->rowCount(); ++r)
            out << v->displayText(v->recordOfRow(r), v->columnByFieldName(QStringLiteral("PROPERTIES_PROGECT")));
        return out;
    }
    // Goes through the real controls, so the button's own handler runs. An area of -1 leaves the
    // combo box without a selection.
    static void search(Tfrm_SetProcess* p, int area, const QString& text)
    {
        p->ui->suiComboBox1->setCurrentIndex(area);
        p->ui->suiEdit1->setText(text);
        p->ui->cxButtonSearch->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests keep opening and closing windows. With Qt's default, closing the last visible
        // one could ask the application to quit in the middle of the run.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addUser(db.database, 11, QStringLiteral("other"), Password);
        testmain::addGroupRights(db.database);
        // projects are read only through the user's own counterparties
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ONLY_USER_READ = 'True' WHERE ID_MODULE = 3");
        // parameterValueButton() expects exactly this name beside the value it stores.
        exec("UPDATE MANAGERS SET MANAGER_NAME = 'Анна Смирнова' WHERE ID_MANAGER = 10");
        // Counterparty 1 is the usual one, 2 has an apostrophe and a percent sign in its name for
        // searchTexts(), 3 belongs to the other user, and 4 has no projects. The doubled quote is
        // SQL escaping: the stored name is ИП O'Брайен 100%.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) VALUES "
             "(1, 'ООО «Ромашка»', 10, 0), (2, 'ИП O''Брайен 100%', 10, 0), (3, 'ЗАО «Чужая»', 11, 0), (4, 'Пустая', 10, 0)");
        // State 2 is the final one. Only project 101 has it, which is what sets it apart in
        // colours().
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (2, 'Закрыт', 'True')");
        exec("INSERT INTO LIST_SPR_PROJECT (ID_LIST_SPR_PROJECT, NAME_PROJECT) VALUES (1, 'Внедрение')");
        // Each project covers one case: 101 is final and long ended, 102 is open and ended
        // yesterday, 103 is the other user's, 104 is in the bin, and 105 is open with a distant
        // end. The end of 102 is computed from today's date, so it is already past whenever the
        // tests run.
        exec(QStringLiteral(
            "INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_LIST_SPR_PROJECT, ID_PRIZNAK_PROJECT, "
            "ID_MANAGER_VED, DATE_START_PROJECT, DATE_FINAL_PROJECT, TRASH) VALUES "
            "(101, 1, 1, 2, 10, '2026-01-01', '2026-01-31', 0), (102, 2, 1, 1, 10, '2026-01-01', '%1', 0), "
            "(103, 3, 1, 1, 11, '2026-01-01', '2099-01-31', 0), (104, 1, 1, 1, 10, '2026-01-01', '2099-01-31', 1), "
            "(105, 1, 1, 1, 10, '2026-01-01', '2099-12-31', 0)")
                 .arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate)));
        // Row 1 holds "Красный", which valuePages() expects to find untouched. Row 2 has no value,
        // so whatever parameterValueButton() finds there was written by the dialog.
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "ID_LIST_PROPERTIES_PROGECT, PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT) VALUES "
             "(1, 101, 7, 'Цвет', 'Красный'), (2, 101, 8, 'Размер', NULL), (3, 102, 7, 'Цвет', NULL), "
             "(4, 103, 7, 'Цвет', 'Чужой')");
        // One standard value per parameter: a dialog opened for parameter 7 starts on "Синий", for
        // 8 on "Зелёный". Tests can press the choose button without selecting a row first.
        exec("INSERT INTO LIST_SPR_VALUES_PROPERTIES_PROGECT (VALUES_PROPERTIES_PROGECT, ID_LIST_PROPERTIES_PROGECT) "
             "VALUES ('Синий', 7), ('Зелёный', 8)");
        // Task 70 is the one relinkTask() moves to another project; the clean-up in searchAreas()
        // spares it by its number.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_LIST_PROJECT_COMPANY) "
             "VALUES (70, 1, 10, 101)");
        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        deals_projects::InstallPickerWindows();
        // colours() still expects project 101 to be painted as final, so the picker must not
        // depend on the projects page having run first.
        DataModule1->FinalProjectStateId = 0;   // the projects page has not looked it up yet
    }
    void cleanupTestCase()
    {
        // The query goes first because it uses the data module's connection, then the windows, and
        // the module last. The message script is a member of this object, so it is uninstalled
        // before the object dies.
        caller.reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Qt Test calls init() before each data row as well as before each plain test. Messages
        // and dialog records therefore start empty for every row, and valuePages() can demand
        // exactly one recorded dialog.
        testcore::beginScriptedTest(script);
        testwin::reset();
        caller = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        caller->setSql(QStringLiteral(
            "SELECT * FROM LIST_PROJECT_COMPANY WHERE ID_LIST_PROJECT_COMPANY = :ID_LIST_PROJECT_COMPANY"));
        // No project has the number 0, so the query opens empty. A project found in it later can
        // only have come from the picker.
        caller->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(0);
        caller->open();
    }

    // --- the project picker ---

    void toggle()
    {
        auto p = picker(1);
        QCOMPARE(p->windowTitle(), QStringLiteral("Список проектов контрагента"));
        // the counterparty's readable projects, not the one in the bin
        QCOMPARE(listed(p.get()), (QList<int>{101, 105}));
        // The parameter list follows the current project, so moving to 101 must bring up its two
        // parameters, rows 1 and 2 of the seeded data.
        QVERIFY(p->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 101));
        QCOMPARE(parametersShown(p.get()), (QStringList{"Цвет", "Размер"}));
        // The clear button stays hidden until a search has been started.
        QVERIFY(p->ui->cxButtonClear->isHidden());
        // every counterparty the user may read: never the other user's project
        p->ui->dxBarButtonAllCompany->click();
        // Project 102 joins the list, while 103 stays out because its counterparty belongs to user
        // 11, and 104 because it is in the bin.
        QCOMPARE(listed(p.get()), (QList<int>{101, 102, 105}));
        p->ui->dxBarButtonAllCompany->click();
        QCOMPARE(listed(p.get()), (QList<int>{101, 105}));
        // a counterparty without projects
        auto empty = picker(4);
        QCOMPARE(listed(empty.get()), QList<int>{});
        QCOMPARE(parametersShown(empty.get()), QStringList{});
        // From here on nothing is checked. The steps only bring the window to a fuller state, all
        // counterparties with 101 current, for the picture.
        QTest::qWait(50);
        p->ui->dxBarButtonAllCompany->click();
        p->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 101);
        testenv::grabTo(p.get(), QStringLiteral("Tfrm_SetProcess.png"));
    }

    // Each area finds the readable counterparty's project through its own data, not held
    // to the picker's counterparty; the other user's counterparty has the same data and
    // its project is never listed.
    void searchAreas_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<QString>("fill");   // %1 = the counterparty, %2 = the text
        // The text sits between other characters, so an area finds it only by matching inside the
        // value, not just at its start.
        const QString t = QStringLiteral("'x %2 y'");
        // The three-argument arg() replaces all its places in one pass, so the %1 and %2 inside
        // the inserted pieces survive. For CITY the result is UPDATE COMPANY SET CITY = 'x %2 y'
        // WHERE ID_COMPANY = %1, which searchAreas() completes.
        auto company = [&](const char* column) {
            return QStringLiteral("UPDATE COMPANY SET %1 = %2 WHERE ID_COMPANY = %3").arg(QLatin1String(column), t, QStringLiteral("%1"));
        };
        // Same technique for data kept in a table of its own: for TELEPHONE it gives INSERT INTO
        // LIST_TELEPHONES (ID_COMPANY, TELEPHONE) VALUES (%1, 'x %2 y').
        auto row = [&](const char* table, const char* column) {
            return QStringLiteral("INSERT INTO %1 (ID_COMPANY, %2) VALUES (%3, %4)")
                .arg(QLatin1String(table), QLatin1String(column), QStringLiteral("%1"), t);
        };
        // The number in each row's name is the area's index in the combo box, so reordering the
        // areas there breaks these rows.
        QTest::newRow("0 name") << 0 << company("COMPANY_NAME");
        QTest::newRow("1 address") << 1 << row("LIST_ADD_ADDRESS_COMPANY", "ADD_ADDRESS_COMPANY");
        QTest::newRow("2 contact persons") << 2 << row("LIST_CONTACT_MAN", "CONTACT_MAN_NAME");
        QTest::newRow("3 phone") << 3 << row("LIST_TELEPHONES", "TELEPHONE");
        QTest::newRow("4 e-mail") << 4 << row("LIST_EMAIL_CLIENT", "email");
        QTest::newRow("5 surname") << 5 << company("FAM_FIZ");
        QTest::newRow("6 first name") << 6 << company("NAME_FIZ");
        QTest::newRow("7 activity") << 7 << company("ROD_DEYATEL");
        QTest::newRow("8 task result") << 8 << row("LIST_CONTACT_COMPANY", "REZULTAT_CONTACT");
        QTest::newRow("9 task goal") << 9 << row("LIST_CONTACT_COMPANY", "PRIMECHANIE");
        QTest::newRow("10 note") << 10 << company("DOP_INF");
        QTest::newRow("11 city") << 11 << company("CITY");
        QTest::newRow("12 source") << 12 << company("INFORM_IN_COMPANY");
        QTest::newRow("13 latin name") << 13 << company("NAME_LAT_FIZ");
        QTest::newRow("14 latin surname") << 14 << company("FAM_LAT_FIZ");
        // Area 15 has two rows because an INN can be in either of two tables, and the search has
        // to look in both.
        QTest::newRow("15 INN") << 15 << row("LIST_REQUIS_COMPANY", "INN");
        QTest::newRow("15 INN of a person") << 15 << row("LIST_REQUIS_FIZ", "INN_REQUIS_FIZ");
        QTest::newRow("16 KPP") << 16 << row("LIST_REQUIS_COMPANY", "KPP");
        QTest::newRow("17 account") << 17 << row("LIST_REQUIS_COMPANY", "RS");
        QTest::newRow("18 correspondent account") << 18 << row("LIST_REQUIS_FIZ", "KS_REQUIS_FIZ");
        QTest::newRow("19 legal name") << 19 << row("LIST_REQUIS_COMPANY", "FULL_NAME");
        QTest::newRow("20 legal address") << 20 << row("LIST_REQUIS_FIZ", "ADDRES_PROPIS");
        QTest::newRow("21 actual address") << 21 << row("LIST_REQUIS_COMPANY", "ADRES_FACT");
        QTest::newRow("22 director") << 22 << row("LIST_REQUIS_COMPANY", "DIR_NAME");
        QTest::newRow("23 web address") << 23 << row("LIST_ADD_URL_ADDRESS_COMPANY", "ADD_URL_ADDRESS_COMPANY");
    }
    void searchAreas()
    {
        QFETCH(int, area);
        QFETCH(QString, fill);
        // The row for area 0 overwrites this name, so it is kept here and written back at the end.
        const QString name = scalar("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 2").toString();
        // Both counterparties get the same text. If 103 is then missing from the result, that is
        // due to the user's rights and not to missing data. Each arg() call fills the lowest place
        // left: first %1 with the counterparty, then %2 with the text.
        for (int company : {2, 3})
            exec(fill.arg(company).arg(Token));
        auto p = picker(1);
        // The area names start with two spaces, and there are 24 of them, indexes 0 to 23.
        QCOMPARE(p->ui->suiComboBox1->itemText(area).left(2), QStringLiteral("  "));
        QCOMPARE(p->ui->suiComboBox1->count(), 24);
        // The planted text begins with a capital and the search is in lower case, so the match
        // must ignore case for Cyrillic letters too.
        search(p.get(), area, Token.toLower());
        QCOMPARE(script.texts(), QStringList{});
        // The picker was opened for counterparty 1, yet the hit is a project of counterparty 2.
        QCOMPARE(listed(p.get()), QList<int>{102});
        QCOMPARE(parametersShown(p.get()), QStringList{"Цвет"});
        QVERIFY(!p->ui->cxButtonClear->isHidden());
        // the clear button: the counterparty's list again
        p->ui->cxButtonClear->click();
        QCOMPARE(listed(p.get()), (QList<int>{101, 105}));
        QVERIFY(p->ui->cxButtonClear->isHidden());
        QCOMPARE(p->ui->suiEdit1->text(), QString());
        // The picker is closed before the rows under its lists are changed.
        p.reset();
        // Undoes whichever area was filled, without asking which one it was. The saved name
        // contains an apostrophe, so it is doubled again before it goes into the SQL literal.
        exec(QStringLiteral("DELETE FROM LIST_ADD_ADDRESS_COMPANY; DELETE FROM LIST_CONTACT_MAN; DELETE FROM LIST_TELEPHONES;"
                            "DELETE FROM LIST_EMAIL_CLIENT; DELETE FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT <> 70;"
                            "DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; DELETE FROM LIST_ADD_URL_ADDRESS_COMPANY;"
                            "UPDATE COMPANY SET FAM_FIZ = NULL, NAME_FIZ = NULL, ROD_DEYATEL = NULL, DOP_INF = NULL, CITY = NULL,"
                            " INFORM_IN_COMPANY = NULL, NAME_LAT_FIZ = NULL, FAM_LAT_FIZ = NULL;"
                            "UPDATE COMPANY SET COMPANY_NAME = '%1' WHERE ID_COMPANY = 2;"
                            "UPDATE COMPANY SET COMPANY_NAME = 'ЗАО «Чужая»' WHERE ID_COMPANY = 3")
                 .arg(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    }

    // The typed text matches itself: a quote, the wildcards and the escape character.
    void searchTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        // Only the name of counterparty 2 contains an apostrophe or a percent sign, so only
        // project 102 may be found.
        QTest::newRow("apostrophe") << "O'Бр" << QList<int>{102};
        // Taken as a wildcard, this would match every name and bring in 101 and 105 as well.
        QTest::newRow("percent") << "%" << QList<int>{102};
        QTest::newRow("digits and percent") << "0%" << QList<int>{102};
        // As a wildcard the underscore stands for any one character and would match every name;
        // taken literally it is in none of them.
        QTest::newRow("underscore") << "_" << QList<int>{};
        QTest::newRow("backslash") << "\\" << QList<int>{};
        // Were the percent sign a wildcard here, the apostrophe alone would be enough to find
        // counterparty 2.
        QTest::newRow("quote and wildcard") << "'%" << QList<int>{};
    }
    void searchTexts()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        // Counterparty 4 has no projects of its own, so 102 can only get into the list through the
        // search.
        auto p = picker(4);
        search(p.get(), 0, text);
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(listed(p.get()), found);
    }

    void searchWithoutTextOrArea()
    {
        auto p = picker(1);
        // The list is emptied first, so the next check shows that the empty search really filled
        // it again.
        search(p.get(), 0, Token);
        QCOMPARE(listed(p.get()), QList<int>{});
        // "ИСКАТЬ" with an empty text acts as the clear button
        search(p.get(), 0, QString());
        QCOMPARE(listed(p.get()), (QList<int>{101, 105}));
        QVERIFY(p->ui->cxButtonClear->isHidden());
        // no area: said, and the lists stay
        search(p.get(), -1, QStringLiteral("Ром"));
        QCOMPARE(script.texts(TMessageScript::Info), QStringList{Tfrm_SetProcess::NoAreaText});
        QCOMPARE(listed(p.get()), (QList<int>{101, 105}));
        // The clear button appears even though this search was turned down and the list was not
        // narrowed.
        QVERIFY(!p->ui->cxButtonClear->isHidden());
    }

    // kinds 1, 4 and 5 re-aim the caller's one-project query
    void reaimCaller_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("document card") << 1;
        QTest::newRow("payment cards") << 4;
        QTest::newRow("new task dialog") << 5;
    }
    void reaimCaller()
    {
        QFETCH(int, kind);
        // All three kinds must behave alike: the window closes and the caller's query shows the
        // chosen project.
        auto p = picker(1, kind);
        QVERIFY(p->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 105));
        p->ui->cxButton1->click();
        QVERIFY(!p->isVisible());
        // The query was opened for project 0, so a value of 105 means that its parameter was
        // changed and the query opened again.
        QCOMPARE(caller->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 105);
        // an empty list chooses nothing: the caller keeps its project
        auto empty = picker(4, kind);
        empty->ui->cxButton1->click();
        QVERIFY(!empty->isVisible());
        QCOMPARE(caller->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 105);
    }

    // kind 6 writes the project into the task and shows the task row again; with an
    // empty list nothing is written
    void relinkTask()
    {
        // Kind 6 expects a caller that lists tasks, so the one-project query from init() is
        // replaced by the tasks of counterparty 1.
        caller->close();
        caller->setSql(QStringLiteral("SELECT * FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 1"));
        caller->open();
        auto p = picker(1, 6);
        // Set after the window is shown, so the picker must read it when a project is chosen and
        // not when it opens.
        p->TaskId = 70;
        QVERIFY(p->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 105));
        // Enter in the project list chooses just as the button does. The key goes to the table
        // widget inside the view, which is what receives keyboard input.
        QTest::keyClick(p->DBGrid_PROGECTSDBBandedTableView1->tableWidget(), Qt::Key_Return);
        QVERIFY(!p->isVisible());
        // First the stored row is checked, then the caller's query, which must have been read
        // again and stand on task 70.
        QCOMPARE(scalar("SELECT ID_LIST_PROJECT_COMPANY FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 70").toInt(), 105);
        QCOMPARE(caller->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 70);
        QCOMPARE(caller->fieldByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).asInteger(), 105);
        auto empty = picker(4, 6);
        empty->TaskId = 70;
        empty->ui->cxButton1->click();
        QCOMPARE(scalar("SELECT ID_LIST_PROJECT_COMPANY FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 70").toInt(), 105);
        QCOMPARE(script.texts(), QStringList{});
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_LIST_PROJECT_COMPANY = 101 WHERE ID_CONTACT = 70");
    }

    // the final state painted as the grid paints; others light red; a passed end red
    void colours()
    {
        auto p = picker(1);
        // Project 102 belongs to counterparty 2 and would otherwise not be in the list.
        p->ui->dxBarButtonAllCompany->click();
        grid::BandedTableView* v = p->DBGrid_PROGECTSDBBandedTableView1;
        ado::Query* q = p->ADOQuery_select_project;
        // Calls the view's drawing handler directly for one cell and returns the background it
        // chose, so no real painting is needed. An invalid QColor means the handler left the cell
        // to the grid's own colours.
        auto paint = [&](int project, const char* column) {
            grid::TableView::CellDraw cell;
            for (int r = 0; r < q->recordCount(); ++r)
                if (q->value(r, q->fieldIndex(QStringLiteral("ID_LIST_PROJECT_COMPANY"))).toInt() == project)
                    cell.record = r;
            cell.column = v->columnByName(QStringLiteral("DBGrid_PROGECTSDBBandedTableView1") + QLatin1String(column));
            v->OnCustomDrawCell(v, cell);
            return cell.background;
        };
        // final, ended long ago
        QCOMPARE(paint(101, "DATE_FINAL_PROJECT"), QColor());
        QCOMPARE(paint(101, "NAME_PROJECT"), QColor());
        // not final, ended yesterday
        QCOMPARE(paint(102, "NAME_PROJECT"), QColor(255, 210, 210));
        QCOMPARE(paint(102, "DATE_FINAL_PROJECT"), QColor(255, 0, 0));
        // not final, ends later
        QCOMPARE(paint(105, "DATE_FINAL_PROJECT"), QColor(255, 210, 210));
    }

    // the value button: the dialog's value stored with the user's name
    void parameterValueButton()
    {
        auto p = picker(1);
        QVERIFY(p->ADOQuery_select_project->locate(QStringLiteral("ID_LIST_PROJECT_COMPANY"), 101));
        // The order matters: the parameter rows belong to the current project, so the project is
        // located first and the parameter second.
        QVERIFY(p->ADOQuery_SELECT_PROPERTIES->locate(QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), 2));
        // The watcher is set up before the click because the dialog is modal and the call below
        // returns only after it closes. A failed QVERIFY in here leaves just this lambda, not the
        // test.
        testwin::watch(QStringLiteral("Tfrm_SelectValuePrametrs"), [](QDialog* d) {
            auto* dialog = qobject_cast<Tfrm_SelectValuePrametrs*>(d);
            QVERIFY(dialog);
            // the other parameter's standard value
            QCOMPARE(dialog->ADOQuery_SPR_VALUES_PROPERTIES->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).asString(),
                     QStringLiteral("Зелёный"));
            dialog->ui->cxButton1->click();
        });
        p->ParameterValueClick();
        // value(0) returns an empty record if the dialog never opened, so the comparisons below
        // fail instead of reading past the end of the list.
        const testwin::Record r = testwin::recordsOf(QStringLiteral("Tfrm_SelectValuePrametrs")).value(0);
        QCOMPARE(r.fields.value(QStringLiteral("CallerKind")).toInt(), 3);
        QCOMPARE(r.fields.value(QStringLiteral("ParameterId")).toInt(), 8);
        // In SQL, joining with || gives NULL if either side is NULL, so this one comparison proves
        // that both the value and the name were stored.
        QCOMPARE(scalar("SELECT VALUES_PROPERTIES_PROGECT || '/' || MANAGER_NAME_CHANCH_VALUE FROM "
                        "LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 2").toString(),
                 QStringLiteral("Зелёный/Анна Смирнова"));
        exec("UPDATE LIST_PROPERTIES_PROGECT_COMPANY SET VALUES_PROPERTIES_PROGECT = NULL, MANAGER_NAME_CHANCH_VALUE = NULL "
             "WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 2");
    }

    // --- the parameter value dialog ---

    // every page for every caller: kind 1 writes into the open project card's row and
    // leaves it in edit, kinds 2 and 3 hand the value to the caller, which writes it;
    // a caller kind with nowhere to write gets nothing
    void valuePages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");   // "-": nothing written
        // Built with the default locale, so the expected text follows the machine's short date
        // format instead of a fixed one.
        const QString date = QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat);
        const struct { int page; const char* name; QString value; } pages[] = {
            {0, "list", QStringLiteral("Синий")}, {1, "date", date},
            {2, "text", QStringLiteral("Свободный\nтекст")}, {3, "money", QStringLiteral("1234.50")}};
        // Four pages with four rows each. Kind 0 is only this test's mark for the case with
        // nowhere to write; the dialog itself is given kind 3 there.
        for (const auto& page : pages) {
            for (int kind : {1, 2, 3})
                QTest::addRow("%s, kind %d", page.name, kind) << page.page << kind << page.value;
            QTest::addRow("%s, kind 3 without a dataset", page.name) << page.page << 0 << QStringLiteral("-");
        }
    }
    void valuePages()
    {
        QFETCH(int, page);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // the open project card's parameters
        auto card = std::make_unique<Tfrm_Project>(nullptr);
        // A value of kind 1 goes into the project card this global points to, so it must be set
        // before the dialog opens.
        frm_Project = card.get();
        card->ADOQuery_PROPERTIES->paramByName(QStringLiteral("ID_LIST_PROJECT_COMPANY")).setValue(101);
        card->ADOQuery_PROPERTIES->open();
        QVERIFY(card->ADOQuery_PROPERTIES->locate(QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), 1));
        // Plays the caller's own list for kinds 2 and 3. The update table and key fields tell the
        // query which row to write, as it needs them to be edited.
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 1"));
        list.setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
        list.setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});
        list.open();

        auto fill = [page](QDialog* d) {
            auto* dialog = qobject_cast<Tfrm_SelectValuePrametrs*>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Значение параметра"));
            QCOMPARE(dialog->ui->cxPageControl1->currentIndex(), 0);
            QCOMPARE(dialog->ui->cxPageControl1->tabText(page),
                     (QStringList{"Список", "Дата", "Текст", "Финансовое"}.at(page)));
            dialog->ui->cxPageControl1->setCurrentIndex(page);
            if (page == 1)
                dialog->ui->cxDateEdit1->setDate(QDate(2026, 3, 5));
            if (page == 2)
                dialog->ui->cxMemo1->setPlainText(QStringLiteral("Свободный\nтекст"));
            if (page == 3) {
                // The field keeps the text as typed. The second decimal appears only in the value
                // taken from the page: 1234.5 becomes 1234.50.
                dialog->ui->cxCurrencyEdit1->setText(QStringLiteral("1234.5"));
                QCOMPARE(dialog->ui->cxCurrencyEdit1->text(), QStringLiteral("1234.5"));
            }
            dialog->ui->cxButton1->click();
        };
        testwin::watch(QStringLiteral("Tfrm_SelectValuePrametrs"), fill);
        ado::DataSet* target = &list;
        if (kind == 1) {
            // Kind 1 gets no dataset from its caller: the dialog itself writes to the open card,
            // so the card's query is the one to check.
            TModalWindow values(QStringLiteral("Tfrm_SelectValuePrametrs"), true);
            values.Set("ParameterId", 7).Set("CallerKind", 1);
            values.ShowModal();
            target = card->ADOQuery_PROPERTIES;
        } else if (kind == 0) {
            TModalWindow values(QStringLiteral("Tfrm_SelectValuePrametrs"), true);
            values.Set("ParameterId", 7).Set("CallerKind", 3);
            // With no dataset to write to, the dialog must not report success or leave a value
            // behind for the caller.
            QVERIFY(values.ShowModal() != QDialog::Accepted);
            QVERIFY(!values.Get("SelectedValue").isValid());
        } else {
            mw->PickProjectParameterValue(&list, kind);
        }
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectValuePrametrs")).size(), 1);
        QCOMPARE(script.texts(), QStringList{});
        if (expected == QLatin1String("-")) {
            // Browse on both datasets means that no edit was even begun.
            QCOMPARE(list.state(), ado::DataSetState::Browse);
            QCOMPARE(card->ADOQuery_PROPERTIES->state(), ado::DataSetState::Browse);
        } else {
            // the row waits in edit for the caller's post
            QCOMPARE(target->state(), ado::DataSetState::Edit);
            QCOMPARE(target->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).asString(), expected);
        }
        // The database still has the seeded value for every page and kind, since choosing a value
        // only edits the row and does not post it.
        QCOMPARE(scalar("SELECT VALUES_PROPERTIES_PROGECT FROM LIST_PROPERTIES_PROGECT_COMPANY "
                        "WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 1").toString(), QStringLiteral("Красный"));
        // The pending edits are dropped before the card and the query go away, so nothing gets
        // posted on the way out.
        list.cancel();
        card->ADOQuery_PROPERTIES->cancel();
        card.reset();
        // Destroying the card must also clear the global, or later code would take a dead card for
        // an open one.
        QVERIFY(!frm_Project);
    }

    // a value cell being edited in place when the value is chosen keeps the chosen value
    // once the cell is left (the editor does not write back the text it held)
    void openCellEditor()
    {
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 2"));
        list.setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
        list.setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});
        list.open();
        grid::TableView view;
        grid::Column* value = view.addColumn(QStringLiteral("value"));
        value->setFieldName(QStringLiteral("VALUES_PROPERTIES_PROGECT"));
        // the value cell's button opens the dialog, as the lists' value cells do
        grid::EditorProperties e = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        e.onButtonClick = [this, &list](QObject*, int) { mw->PickProjectParameterValue(&list, 2); };
        value->setEditor(e);
        // The view is the parent of the data source and is declared after the query, so both are
        // destroyed before the query they read from.
        view.setDataSource(new ado::DataSource(&list, &view));
        view.setEditing(true);
        view.show();
        // The editor opens in the focused cell, so the record and the column are chosen before
        // showEditor().
        view.setFocusedRecord(0);
        view.setFocusedColumn(value);
        view.showEditor();
        QVERIFY(view.editorRecord() >= 0);
        testwin::watch(QStringLiteral("Tfrm_SelectValuePrametrs"), [](QDialog* d) {
            auto* dialog = qobject_cast<Tfrm_SelectValuePrametrs*>(d);
            dialog->ui->cxPageControl1->setCurrentIndex(2);
            dialog->ui->cxMemo1->setPlainText(QStringLiteral("Новое"));
            dialog->ui->cxButton1->click();
        });
        QAbstractButton* button = EditorButtonOf(view.activeEditor(), 0);
        QVERIFY(button);
        button->click();
        // The editor is still open after the dialog has written to the row, which is the situation
        // this test is about. postEditor() then does what leaving the cell does, and the old empty
        // text must not replace "Новое".
        QVERIFY(view.editorRecord() >= 0);
        view.postEditor();
        QCOMPARE(list.fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).asString(), QStringLiteral("Новое"));
        list.cancel();
    }

    // a value added on "Список" belongs to the parameter and is offered next time; a
    // failing "Выбрать" is said and the dialog stays
    void standardValues()
    {
        // Without an open project card, kind 1 has nowhere to put its value, which is what makes
        // the choose button fail below.
        frm_Project = nullptr;
        {
            Tfrm_SelectValuePrametrs d;
            d.ParameterId = 8;
            d.CallerKind = 1;
            d.show();
            QCOMPARE(d.cxGrid1DBTableView1->rowCount(), 1);
            // a new row, its value typed in the grid's editor and posted
            d.ui->NavigatorInsert->click();
            // Inserting a row opens the grid's cell editor, a line edit placed inside the table's
            // viewport.
            auto* editor = d.cxGrid1DBTableView1->tableWidget()->viewport()->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(QStringLiteral("Жёлтый"));
            d.ui->NavigatorPost->click();
            // Only the text was typed; the parameter number 8 must have been filled in from the
            // dialog's ParameterId.
            QCOMPARE(scalar("SELECT ID_LIST_PROPERTIES_PROGECT FROM LIST_SPR_VALUES_PROPERTIES_PROGECT "
                            "WHERE VALUES_PROPERTIES_PROGECT = 'Жёлтый'").toInt(), 8);
            // kind 1 without an open project card: said, the dialog stays
            d.ui->cxButton1->click();
            QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
            QVERIFY(d.isVisible());
            testenv::grabTo(&d, QStringLiteral("Tfrm_SelectValuePrametrs.png"));
            d.close();
        }
        // A second dialog reads the list afresh, so the new value is seen to come from the
        // database and not from the first window.
        Tfrm_SelectValuePrametrs again;
        again.ParameterId = 8;
        again.show();
        QStringList offered;
        ado::Query* q = again.ADOQuery_SPR_VALUES_PROPERTIES;
        q->forEachRow([&](int row) { offered << q->value(row, q->fieldIndex(QStringLiteral("VALUES_PROPERTIES_PROGECT"))).toString(); });
        offered.sort();
        QCOMPARE(offered, (QStringList{"Жёлтый", "Зелёный"}));
        again.close();
        exec("DELETE FROM LIST_SPR_VALUES_PROPERTIES_PROGECT WHERE VALUES_PROPERTIES_PROGECT = 'Жёлтый'");
    }

    // from the 256th character on every change warns; nothing is cut; the project
    // card's check refuses such a value when it is stored
    void longText()
    {
        Tfrm_SelectValuePrametrs d;
        d.show();
        d.ui->cxPageControl1->setCurrentIndex(2);
        // Exactly at the limit, so no warning yet. The letter takes two bytes in UTF-8, so the
        // limit must count characters: 255 of them are 510 bytes.
        d.ui->cxMemo1->setPlainText(QString(255, QLatin1Char('я')));
        QCOMPARE(script.texts(), QStringList{});
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LabelCount"))->text(), QStringLiteral("255"));
        // Setting the text leaves the cursor at the start; this moves it to the end, where
        // Backspace has a character to delete.
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_A);
        QCOMPARE(script.texts(), QStringList{Tfrm_SelectValuePrametrs::TooLongText});
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_B);
        QCOMPARE(script.texts().size(), 2);
        // Deleting warns as well while the text stays too long: 257 characters become 256 and
        // bring the third message. The next Backspace reaches 255 and brings none.
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_Backspace);
        QCOMPARE(script.texts().size(), 3);
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_Backspace);
        QCOMPARE(script.texts().size(), 3);
        QCOMPARE(d.findChild<QLabel*>(QStringLiteral("LabelCount"))->text(), QStringLiteral("255"));
        QTest::keyClick(d.ui->cxMemo1, Qt::Key_C);
        // The page hands over all 256 characters, so the refusal has to come later, when the row
        // is posted.
        QCOMPARE(d.PageValue().size(), 256);
        // the card's row refuses it on post
        ado::Query list(DataModule1->ADOConnection1);
        list.setSql(QStringLiteral("SELECT * FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 2"));
        list.setUpdateTable(QStringLiteral("LIST_PROPERTIES_PROGECT_COMPANY"));
        list.setKeyFields({QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY")});
        list.open();
        list.edit();
        list.fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(d.PageValue());
        QVERIFY_THROWS_EXCEPTION(std::exception, list.post());
        // After the refused post the row is still being edited, so the edit is dropped and row 2
        // keeps its empty value.
        list.cancel();
        d.close();
    }
};

// Runs the private slots in the order they are declared. The moc file is included below because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestProjectPickers)
#include "tst_projectpickers.moc"
