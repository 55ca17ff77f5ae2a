// The commands over the rows of the main window's list pages, logged in against a
// real PostgreSQL as a user who may edit the rows of his own counterparties only:
// ticking and clearing whole lists (the view's order and filter, empty lists, a
// failing row), "В корзину" on each page (refusals, no focused row, the row leaving
// the view without a reload), all ticked rows into the recycle bin, the recycle bin
// window, the keyword search with its strip and its cancel, the record filters, and the
// colour markers (the button, the painting, "Отменить маркер").
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MaintenanceWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_Filter2.h"
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "registry/Registry.h"
#include "ui_Tfrm_Filter2.h"
#include "ui_Tfrm_MainWindow.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;

namespace {

const QString Password = QStringLiteral("Пароль-1");
const QString AskTrash = QStringLiteral("Отправить указанную позицию в корзину ?");
const QString NoRow = QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку.");
const QString RefusedRow = QStringLiteral("У Вас недостаточно прав на редактирование данной позиции.");
const QString RefusedCompany = QStringLiteral("У Вас недостаточно прав на редактирование данного контрагента.");
const QString AskClearMarkers = QStringLiteral("Все помеченные ранее Вами записи маркером будут вновь окрашены в цвет по умолчанию.");
const QString NoColour = QStringLiteral(
    "У текущего пользователя не задан [цвет маркера] в справочнике пользователей. Невозможно правильно   "
    "отметить эту  строку маркером.");

// The main window with the lists' reloads of the pages recorded (the pages build them).
class RecordingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QStringList ran;
    void suiButton1Click() override { ran << "suiButton1Click"; }
    void cxButtonShowProjectFromPeriodClick() override { ran << "cxButtonShowProjectFromPeriodClick"; }
    void Button_list_docsClick() override { ran << "Button_list_docsClick"; }
    void Button_list_attach_fileClick() override { ran << "Button_list_attach_fileClick"; }
    void Button_list_monyClick() override { ran << "Button_list_monyClick"; }
    void ButtonShowStockDocsClick() override { ran << "ButtonShowStockDocsClick"; }
    void RunViewFilterCommand(grid::TableView* view) override { ran << view->objectName(); }
    void box_menu_refreshClick() override
    {
        ran << "box_menu_refreshClick";
        Tfrm_MainWindow::box_menu_refreshClick();
    }
};

struct PageCase {
    const char* list;
    const char* view;
    const char* table;
    const char* key;
    int own;        // a row of the user's counterparty
    int other;      // a row of another user's counterparty
};

// the pages of the commands, by name
const QMap<QString, PageCase>& pages()
{
    static const QMap<QString, PageCase> p = {
        {"counterparties", {"ADOQuery1", "dxDBGrid1DBBandedTableView1", "COMPANY", "ID_COMPANY", 1, 2}},
        {"tasks", {"ADOQuery_plan", "dxDBGrid2DBBandedTableView1", "LIST_CONTACT_COMPANY", "ID_CONTACT", 101, 102}},
        {"projects", {"ADOQuery_select_project", "DBGrid_PROGECTSDBBandedTableView1", "LIST_PROJECT_COMPANY",
                      "ID_LIST_PROJECT_COMPANY", 301, 302}},
        {"documents", {"ADOQuery_LIST_DOCUMENTS", "GridDBBandedTableView_DOCS", "LIST_DOCUMENTS", "ID_DOC", 401, 402}},
        {"finance", {"ADOQuery_LIST_MONY", "GridDBBandedTableViewMONY", "LIST_MANYS", "ID_MANY", 501, 502}},
        {"stock", {"ADOQueryStockDoc", "GridDBBandedTableViewStockDoc", "LIST_STOCK_DOC", "ID_LIST_STOCK_DOC", 601, 602}},
    };
    return p;
}

} // namespace

class TestPageCommands : public QObject {
    Q_OBJECT
    TMessageScript script;
    RecordingWindow* mw = nullptr;
    ado::ConnectionSettings db;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    ado::Query* query(const QString& name) const { return mw->findChild<ado::Query*>(name); }
    grid::TableView* viewOf(const QString& name) const { return mw->findChild<grid::TableView*>(name); }
    QStringList allSaid() const { return script.texts(); }
    void openAllLists()
    {
        testmain::openModuleLists(mw);
        mw->ADOQuery_LIST_ATTACH_DOC->close();
        mw->ADOQuery_LIST_ATTACH_DOC->setSql(mw->LoadModuleMainSql(12, mw->ADOQuery_LIST_ATTACH_DOC)
                                             + QStringLiteral("\nWHERE coalesce(LIST_ATACH_DOCUMENTS.TRASH, 0) = 0 ORDER BY ID_LIST_ATACH_DOC"));
        mw->ADOQuery_LIST_ATTACH_DOC->open();
        mw->ADOQuery_StepsProjects->close();
        mw->ADOQuery_StepsProjects->setSql(QStringLiteral(
            "SELECT s.ID_LIST_STEP_PROGECT_COMPANY, t.ID_CONTACT, t.MARKER_ON, m.COLOR_SCHLURER_MARKER "
            "FROM LIST_STEPS_PROGECT_COMPANY s JOIN LIST_CONTACT_COMPANY t ON t.ID_LIST_STEP_PROGECT_COMPANY = "
            "s.ID_LIST_STEP_PROGECT_COMPANY LEFT JOIN MANAGERS m ON m.ID_MANAGER = t.ID_MANAGER_MARKER ORDER BY 1"));
        mw->ADOQuery_StepsProjects->open();
    }
    // the table's rows (those of `ids` when given) as "id:value" of one column, in key order
    QString column(const QString& table, const QString& key, const QString& column, const QList<int>& ids = {})
    {
        QStringList in;
        for (int id : ids)
            in << QString::number(id);
        return scalar(QStringLiteral("SELECT string_agg(%2 || ':' || coalesce(%3::text, '-'), ',' ORDER BY %2) FROM %1 %4")
                          .arg(table, key, column,
                               ids.isEmpty() ? QString() : QStringLiteral("WHERE %1 IN (%2)").arg(key, in.join(','))))
            .toString();
    }
    // every row out of the recycle bin, unticked and unmarked; no refusing constraint
    void restoreRows()
    {
        QStringList sql;
        for (const char* t : {"COMPANY", "LIST_CONTACT_COMPANY", "LIST_PROJECT_COMPANY", "LIST_DOCUMENTS", "LIST_MANYS",
                              "LIST_STOCK_DOC", "LIST_ATACH_DOCUMENTS"}) {
            const QString table = QLatin1String(t);
            sql << QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS test_refused").arg(table)
                << QStringLiteral("UPDATE %1 SET TRASH = 0, ID_CH = NULL, MARKER_ON = NULL, ID_MANAGER_MARKER = NULL")
                       .arg(table);
        }
        exec(sql.join(QStringLiteral("; ")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // the recycle-bin commands are enabled at log-in by the group's right
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True', SEND_TRASH = 'True' "
             "WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET COLOR_SCHLURER_MARKER = 255 WHERE ID_MANAGER = 10");   // red
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, COLOR_SCHLURER_MARKER) VALUES "
             "(11, 'Борис', 'boris', 'True', 16711680)");   // blue
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (1, 'Своя', 10), (2, 'Чужая', 11), "
             "(3, 'Своя вторая', 10)");
        exec("INSERT INTO LIST_STEPS_PROGECT_COMPANY (ID_LIST_STEP_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY) VALUES "
             "(351, 301), (352, 301)");
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, PRIMECHANIE, "
             "ID_LIST_STEP_PROGECT_COMPANY) VALUES (101, 1, 10, now(), 'а', NULL), (102, 2, 11, now(), 'б', NULL), "
             "(103, 1, 10, now(), 'в', 351), (104, 3, 10, now(), 'г', 352)");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (301, 1), (302, 2), (303, 3)");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER) VALUES (401, 1, 10), (402, 2, 11), (403, 3, 10)");
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER) VALUES (501, 1, 10), (502, 2, 11), (503, 3, 10)");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER) VALUES (601, 1, 10), (602, 2, 11), "
             "(603, 3, 10)");
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY) VALUES (451, 1), (452, 2), (453, 3)");

        // a closing project state, so the projects list runs without its warning
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (90, 'Завершен', 'True')");
        mw = testmain::newWindows<RecordingWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        ui()->suiPageControl1->setCurrentIndex(1);   // the tasks' reload is the active page's
        ui()->PageControl_contacts->setCurrentIndex(0);
    }
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        restoreRows();
        openAllLists();
        mw->ran.clear();
        for (grid::TableView* v : mw->findChildren<grid::TableView*>())
            v->filter()->clear();
    }

    // --- tick all, clear all ---

    // Every row the view shows gets the tick, another user's too, in the view's order
    // and under its filter; the list is read again and stays on its row.
    void tickAndClearAll_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tickAll");
        QTest::addColumn<QString>("clearAll");
        QTest::addColumn<QString>("hiddenKey");   // a row the view's filter leaves out
        QTest::newRow("tasks") << "tasks" << "dxBarButton132" << "dxBarButton133" << QString();
        QTest::newRow("tasks, view filter") << "tasks" << "dxBarButton132" << "dxBarButton133" << "102";
        QTest::newRow("projects") << "projects" << "dxBarButton201" << "dxBarButton202" << QString();
        QTest::newRow("documents") << "documents" << "dxBarButton229" << "dxBarButton230" << "403";
        QTest::newRow("finance") << "finance" << "dxBarButton247" << "dxBarButton248" << QString();
        QTest::newRow("stock") << "stock" << "dxBarButtonStockDocSelectAll" << "dxBarButtonStockDocUnSelectAll" << "601";
    }
    void tickAndClearAll()
    {
        QFETCH(QString, page);
        QFETCH(QString, tickAll);
        QFETCH(QString, clearAll);
        QFETCH(QString, hiddenKey);
        const PageCase& p = pages()[page];
        ado::Query* list = query(QLatin1String(p.list));
        grid::TableView* view = viewOf(QLatin1String(p.view));
        const QString table = QLatin1String(p.table), key = QLatin1String(p.key);
        if (!hiddenKey.isEmpty())
            view->filter()->addCondition(key, grid::FilterOperator::NotEqual, hiddenKey.toInt());
        exec(QStringLiteral("UPDATE %1 SET ID_CH = 'keep'").arg(table));
        QVERIFY(list->locate(key, p.other));
        mw->findChild<QAction*>(tickAll)->trigger();
        QStringList expected;
        for (const QString& id : scalar(QStringLiteral("SELECT string_agg(%2::text, ',' ORDER BY %2) FROM %1").arg(table, key))
                                     .toString().split(QLatin1Char(',')))
            expected << id + (id == hiddenKey ? QStringLiteral(":keep") : QStringLiteral(":True"));
        QCOMPARE(column(table, key, "ID_CH"), expected.join(QLatin1Char(',')));
        // read again, on the same row, repainting again
        QCOMPARE(list->fieldByName(key).asInteger(), p.other);
        QCOMPARE(list->fieldByName("ID_CH").asString(),
                 QString::number(p.other) == hiddenKey ? QStringLiteral("keep") : QStringLiteral("True"));
        QVERIFY(!view->isUpdating());
        mw->findChild<QAction*>(clearAll)->trigger();
        QCOMPARE(column(table, key, "ID_CH"), expected.join(QLatin1Char(',')).replace("True", "False"));
        QCOMPARE(list->fieldByName(key).asInteger(), p.other);
        QVERIFY(script.said.empty());
        if (page == QLatin1String("tasks"))
            QCOMPARE(mw->ran, (QStringList{"box_menu_refreshClick", "box_menu_refreshClick"}));
    }

    // An empty or closed list: no statement, the list reloaded (when open), the view
    // where it was; a failing row stops the walk with the message, the rows before it
    // keep their tick and the view returns to its row.
    void tickAllEdgeCases()
    {
        ado::Query* list = mw->ADOQuery_LIST_MONY;
        list->close();
        ui()->dxBarButton247->trigger();
        QVERIFY(!list->active());
        list->setSql(mw->LoadModuleMainSql(5, list) + QStringLiteral("\nWHERE false"));
        list->open();
        ui()->dxBarButton247->trigger();
        QVERIFY(list->active());
        QVERIFY(script.said.empty());
        QCOMPARE(column("LIST_MANYS", "ID_MANY", "ID_CH"), QStringLiteral("501:-,502:-,503:-"));
        openAllLists();
        exec("ALTER TABLE LIST_MANYS ADD CONSTRAINT test_refused CHECK (ID_MANY <> 502 OR ID_CH <> 'True')");
        QVERIFY(list->locate(QStringLiteral("ID_MANY"), 503));
        ui()->dxBarButton247->trigger();
        QCOMPARE(column("LIST_MANYS", "ID_MANY", "ID_CH"), QStringLiteral("501:True,502:-,503:-"));
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain)[0].startsWith(QStringLiteral("Ошибка выполнения операции: ")));
        QVERIFY(script.texts(TMessageScript::Plain)[0].contains(QStringLiteral("test_refused")));
        QCOMPARE(list->fieldByName(QStringLiteral("ID_MANY")).asInteger(), 503);
        QVERIFY(!mw->GridDBBandedTableViewMONY->isUpdating());
    }

    // --- "В корзину" ---

    // Own rows go to the recycle bin and leave the view without a reload; another
    // user's are refused with the page's text; "no" and no focused row change nothing.
    void sendRowToTrash_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("counterparties") << "counterparties" << "BarButton_trash1" << RefusedCompany;
        QTest::newRow("tasks") << "tasks" << "BarButton_trash2" << RefusedRow;
        QTest::newRow("documents") << "documents" << "BarButton_trash4" << RefusedRow;
        QTest::newRow("finance") << "finance" << "BarButton_trash5" << RefusedRow;
        QTest::newRow("stock") << "stock" << "BarButtonStockDocSendToTrash" << RefusedRow;
    }
    void sendRowToTrash()
    {
        QFETCH(QString, page);
        QFETCH(QString, command);
        QFETCH(QString, refusal);
        const PageCase& p = pages()[page];
        ado::Query* list = query(QLatin1String(p.list));
        grid::TableView* view = viewOf(QLatin1String(p.view));
        QAction* trash = mw->findChild<QAction*>(command);
        const QString table = QLatin1String(p.table), key = QLatin1String(p.key);
        auto trashed = [&] { return column(table, key, "TRASH", {p.own, p.other, p.own + 2}); };
        const QString none = QStringLiteral("%1:0,%2:0,%3:0").arg(p.own).arg(p.other).arg(p.own + 2);

        // "no", then another user's row
        QVERIFY(list->locate(key, p.own));
        script.answers = {false};
        trash->trigger();
        QVERIFY(list->locate(key, p.other));
        script.answers = {true};
        trash->trigger();
        QCOMPARE(trashed(), none);
        QCOMPARE(allSaid(), (QStringList{AskTrash, AskTrash, refusal}));

        // the own row: stored in the recycle bin, gone from the view; the other rows keep
        // what was loaded (a change made meanwhile shows only after a reload)
        exec(QStringLiteral("UPDATE %1 SET ID_CH = 'changed' WHERE %2 = %3").arg(table, key).arg(p.other));
        QVERIFY(list->locate(key, p.own));
        const int rows = view->rowCount();
        script.answers = {true};
        trash->trigger();
        QCOMPARE(trashed(), QStringLiteral("%1:1,%2:0,%3:0").arg(p.own).arg(p.other).arg(p.own + 2));
        QCOMPARE(view->rowCount(), rows - 1);
        QVERIFY(!list->locate(key, p.own));
        QVERIFY(list->locate(key, p.other));
        QCOMPARE(list->fieldByName("ID_CH").asString(), QString());
        QCOMPARE(scalar(QStringLiteral("SELECT MANAGER_TRASH FROM %1 WHERE %2 = %3").arg(table, key).arg(p.own)).toString(),
                 frm_ConectWindow->CurrentUserName);

        // no focused row: the message, no question
        script.said.clear();
        list->close();
        trash->trigger();
        QCOMPARE(allSaid(), QStringList{NoRow});
    }

    // A send the server refuses says so and the row stays in the view.
    void failingSendKeepsTheRow()
    {
        exec("ALTER TABLE LIST_DOCUMENTS ADD CONSTRAINT test_refused CHECK (TRASH IS DISTINCT FROM 1)");
        QVERIFY(mw->ADOQuery_LIST_DOCUMENTS->locate(QStringLiteral("ID_DOC"), 401));
        script.answers = {true};
        ui()->BarButton_trash4->trigger();
        QCOMPARE(mw->GridDBBandedTableView_DOCS->rowCount(), 3);
        QCOMPARE(script.said.size(), size_t(2));
        QVERIFY(script.said[1].text.startsWith(QStringLiteral("Ошибка перемещения записи в корзину: ")));
    }

    // The scheduler's menu acts on the focused task row, not on the event selected;
    // the merge window's entry leaves the counterparty row in the list.
    void trashFromTheSchedulerMenuAndTheMergeWindow()
    {
        QVERIFY(mw->ADOQuery_plan->locate(QStringLiteral("ID_CONTACT"), 104));
        mw->SelectedSchedulerEvent = QVariantMap{{"ID_CONTACT", 101}, {"ID_COMPANY", 1}};
        ui()->PageControl_contacts->setCurrentIndex(1);
        script.answers = {true};
        ui()->BarButton_trash2->trigger();
        ui()->PageControl_contacts->setCurrentIndex(0);
        QCOMPARE(column("LIST_CONTACT_COMPANY", "ID_CONTACT", "TRASH"), QStringLiteral("101:0,102:0,103:0,104:1"));

        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 3));
        MainWindowLink->TrashCompanyWithRights(3, false);
        MainWindowLink->TrashCompanyWithRights(2, false);
        QCOMPARE(column("COMPANY", "ID_COMPANY", "TRASH"), QStringLiteral("1:0,2:0,3:1"));
        QCOMPARE(mw->dxDBGrid1DBBandedTableView1->rowCount(), 3);
        QCOMPARE(allSaid(), (QStringList{AskTrash, RefusedCompany}));
    }

    // --- all ticked rows into the recycle bin ---

    void sendTickedRows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("command");
        QTest::newRow("tasks") << "tasks" << "dxBarButton252";
        QTest::newRow("projects") << "projects" << "dxBarButton261";
        QTest::newRow("documents") << "documents" << "dxBarButton108";
        QTest::newRow("finance") << "finance" << "dxBarButton262";
        QTest::newRow("stock") << "stock" << "dxBarButtonStockDocSendAllSelectToTrash";
    }
    void sendTickedRows()
    {
        QFETCH(QString, page);
        QFETCH(QString, command);
        const PageCase& p = pages()[page];
        ado::Query* list = query(QLatin1String(p.list));
        const QString table = QLatin1String(p.table), key = QLatin1String(p.key);
        // the user's first row and another user's row ticked, the user's second not
        exec(QStringLiteral("UPDATE %1 SET ID_CH = 'True' WHERE %2 IN (%3, %4)").arg(table, key).arg(p.own).arg(p.other));
        QVERIFY(list->locate(key, p.own + 2));
        script.answers = {true};
        mw->findChild<QAction*>(command)->trigger();
        QCOMPARE(column(table, key, "TRASH", {p.own, p.other, p.own + 2}),
                 QStringLiteral("%1:1,%2:0,%3:0").arg(p.own).arg(p.other).arg(p.own + 2));
        QCOMPARE(script.said.size(), size_t(1));
        QVERIFY(script.said[0].text.endsWith(QStringLiteral("Отправить все отмеченные позиции в корзину ?")));
        QCOMPARE(list->fieldByName(key).asInteger(), p.own + 2);
        QVERIFY(list->locate(key, p.other));
        QCOMPARE(list->fieldByName("ID_CH").asString(), QStringLiteral("True"));
    }

    // --- the recycle bin window ---

    void recycleBin()
    {
        // the program's own window, hooked as the start-up hooks it
        admin::InstallMaintenanceWindows();
        QPointer<QDialog> seen;
        bool named = false;
        testwin::watch(QStringLiteral("Tfrm_ListTrash"), [&](QDialog* w) {
            seen = w;
            named = WindowGlobal(QStringLiteral("Tfrm_ListTrash")) == w;
        });
        ui()->dxBarLargeButton48->trigger();
        QVERIFY(named);
        QCOMPARE(seen.data(), nullptr);   // deleted after its modal show
        QCOMPARE(WindowGlobal(QStringLiteral("Tfrm_ListTrash")), nullptr);
        QCOMPARE(allSaid(), QStringList{});
        RemoveWindowHook(QStringLiteral("Tfrm_ListTrash"));
        ui()->dxBarLargeButton48->trigger();
        QCOMPARE(allSaid(), QStringList{QStringLiteral("Ошибка вызова формы:Tfrm_ListTrash: окно не подключено к программе.")});
    }

    // --- keyword search ---

    // "Поиск" of each page gives the search window the page's view, kind, list and strip.
    void searchWindowGetsThePage_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("goods");
        QTest::newRow("tasks") << "dxBarButton96" << 2 << "dxDBGrid2DBBandedTableView1" << "ADOQuery_plan"
                               << "Panel_filtr_2" << "cxLabel4" << "CheckBox_filtr_2" << false;
        QTest::newRow("documents") << "dxBarButton231" << 4 << "GridDBBandedTableView_DOCS" << "ADOQuery_LIST_DOCUMENTS"
                                   << "Panel_filtr_4" << "cxLabel5" << "CheckBox_filtr_4" << false;
        QTest::newRow("attached files") << "dxBarButton237" << 40 << "GridDBBandedTableView_attach_doc"
                                        << "ADOQuery_LIST_ATTACH_DOC" << "Panel_filtr_4_1" << "cxLabel8"
                                        << "CheckBox_filtr_4_1" << false;
        QTest::newRow("finance") << "dxBarButton249" << 5 << "GridDBBandedTableViewMONY" << "ADOQuery_LIST_MONY"
                                 << "Panel_filtr_5" << "cxLabel6" << "CheckBox_filtr_5" << false;
        QTest::newRow("stock") << "dxBarButtonStockDocFound" << 6 << "GridDBBandedTableViewStockDoc" << "ADOQueryStockDoc"
                               << "PanelFilterStockDoc" << "cxLabelFilterStockDoc" << "CheckBoxFilterStockDoc" << true;
    }
    void searchWindowGetsThePage()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(QString, view);
        QFETCH(QString, list);
        QFETCH(QString, panel);
        QFETCH(QString, label);
        QFETCH(QString, box);
        QFETCH(bool, goods);
        // the real search window, read while it is up and closed unused
        mainwindow::InstallSearchWindows();
        QVariantMap fields;
        int shown = 0;
        bool globalNamedIt = false;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<Tfrm_Filter2*>(QApplication::activeModalWidget());
            QVERIFY(w);
            ++shown;
            globalNamedIt = frm_Filter2 == w;
            for (const char* field : {"SearchKind", "CallerGroupId", "CallerUserId", "SourceView", "ListQuery",
                                      "ResultPanel", "ResultLabel", "CancelCheckBox", "DetailQuery", "DetailView"})
                fields.insert(QLatin1String(field), w->property(field));
            w->reject();
        });
        mw->findChild<QAction*>(command)->trigger();
        QCOMPARE(shown, 1);
        QVERIFY(globalNamedIt);
        QVERIFY(!frm_Filter2);
        auto object = [&](const char* field) { return fields.value(QLatin1String(field)).value<QObject*>(); };
        QCOMPARE(fields.value("SearchKind"), QVariant(kind));
        QCOMPARE(fields.value("CallerGroupId"), QVariant(7));
        QCOMPARE(fields.value("CallerUserId"), QVariant(10));
        QCOMPARE(object("SourceView"), static_cast<QObject*>(viewOf(view)));
        QCOMPARE(object("ListQuery"), static_cast<QObject*>(query(list)));
        QCOMPARE(object("ResultPanel")->objectName(), panel);
        QCOMPARE(object("ResultLabel")->objectName(), label);
        QCOMPARE(object("CancelCheckBox")->objectName(), box);
        QCOMPARE(object("DetailQuery"), goods ? static_cast<QObject*>(mw->ADOQueryStockDocTovar) : nullptr);
        QCOMPARE(object("DetailView"), goods ? static_cast<QObject*>(mw->GridStockDocDBTableViewTovar) : nullptr);
    }

    // The search itself over the tasks: the strip shows the column, its box ticked; the
    // user's untick cancels it (the list built again, the strip hidden); a tick does nothing.
    void searchAndCancel()
    {
        mainwindow::InstallSearchWindows();
        bool done = false;
        testenv::whenModalShows([](QWidget* w) { return qobject_cast<Tfrm_Filter2*>(w) != nullptr; },
                                [this](QWidget* w) {
                                    auto* search = static_cast<Tfrm_Filter2*>(w);
                                    QComboBox* columns = search->ui->LookupComboBox_collumn;
                                    for (int i = 0; i < columns->count(); ++i)
                                        if (columns->itemText(i) == QLatin1String("ID"))
                                            columns->setCurrentIndex(i);
                                    search->ui->cxTextEdit1->setText(QStringLiteral("103"));
                                    search->cxButton1Click();
                                },
                                done);
        ui()->dxBarButton96->trigger();
        QVERIFY(done);
        QVERIFY(!ui()->Panel_filtr_2->isHidden());
        QVERIFY(ui()->CheckBox_filtr_2->isChecked());
        QCOMPARE(ui()->cxLabel4->text(), QStringLiteral("ID"));
        QCOMPARE(mw->ADOQuery_plan->recordCount(), 1);
        mw->resize(1280, 800);
        mw->grab();   // lays the hidden window out
        QCoreApplication::processEvents();
        testenv::grabTo(mw, QStringLiteral("pagecommands_search_strip.png"));
        // the user's click that unticks the box
        ui()->CheckBox_filtr_2->click();
        QVERIFY(ui()->Panel_filtr_2->isHidden());
        QVERIFY(!mw->ADOQuery_plan->active());   // the tasks page builds it again
        QCOMPARE(mw->ran, QStringList{"suiButton1Click"});
    }

    // Each page's box: unticked by the click, the list closed and built again, the strip
    // hidden; ticked by the click, nothing.
    void cancelSearch_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("reload");
        QTest::newRow("tasks") << "CheckBox_filtr_2" << "Panel_filtr_2" << "ADOQuery_plan" << "suiButton1Click";
        QTest::newRow("projects") << "CheckBox_filtr_3" << "Panel_filtr_3" << "ADOQuery_select_project"
                                  << "cxButtonShowProjectFromPeriodClick";
        QTest::newRow("documents") << "CheckBox_filtr_4" << "Panel_filtr_4" << "ADOQuery_LIST_DOCUMENTS" << "Button_list_docsClick";
        QTest::newRow("attached files") << "CheckBox_filtr_4_1" << "Panel_filtr_4_1" << "ADOQuery_LIST_ATTACH_DOC"
                                        << "Button_list_attach_fileClick";
        QTest::newRow("finance") << "CheckBox_filtr_5" << "Panel_filtr_5" << "ADOQuery_LIST_MONY" << "Button_list_monyClick";
        QTest::newRow("stock") << "CheckBoxFilterStockDoc" << "PanelFilterStockDoc" << "ADOQueryStockDoc"
                               << "ButtonShowStockDocsClick";
    }
    void cancelSearch()
    {
        QFETCH(QString, box);
        QFETCH(QString, panel);
        QFETCH(QString, list);
        QFETCH(QString, reload);
        auto* check = mw->findChild<QCheckBox*>(box);
        QWidget* strip = mw->findChild<QWidget*>(panel);
        strip->show();
        check->setChecked(false);
        check->click();   // ticked after the click
        QVERIFY(!strip->isHidden());
        QVERIFY(query(list)->active());
        QVERIFY(mw->ran.isEmpty());
        check->click();   // unticked
        QVERIFY(strip->isHidden());
        QVERIFY(!query(list)->active());
        QCOMPARE(mw->ran, QStringList{reload});
    }

    // The record filters show the strip ticked and accept every record.
    void recordFilters_data()
    {
        QTest::addColumn<quintptr>("index");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("box");
        QTest::newRow("tasks") << quintptr(0) << "Panel_filtr_2" << "CheckBox_filtr_2";
        QTest::newRow("projects") << quintptr(1) << "Panel_filtr_3" << "CheckBox_filtr_3";
        QTest::newRow("documents") << quintptr(2) << "Panel_filtr_4" << "CheckBox_filtr_4";
        QTest::newRow("attached files") << quintptr(3) << "Panel_filtr_4_1" << "CheckBox_filtr_4_1";
        QTest::newRow("finance") << quintptr(4) << "Panel_filtr_5" << "CheckBox_filtr_5";
        QTest::newRow("stock") << quintptr(5) << "PanelFilterStockDoc" << "CheckBoxFilterStockDoc";
    }
    void recordFilters()
    {
        QFETCH(quintptr, index);
        QFETCH(QString, panel);
        QFETCH(QString, box);
        using Handler = void (Tfrm_MainWindow::*)(ado::DataSet&, bool&);
        const Handler handlers[] = {&Tfrm_MainWindow::ADOQuery_planFilterRecord,
                                    &Tfrm_MainWindow::ADOQuery_select_projectFilterRecord,
                                    &Tfrm_MainWindow::ADOQuery_LIST_DOCUMENTSFilterRecord,
                                    &Tfrm_MainWindow::ADOQuery_LIST_ATTACH_DOCFilterRecord,
                                    &Tfrm_MainWindow::ADOQuery_LIST_MONYFilterRecord,
                                    &Tfrm_MainWindow::ADOQueryStockDocFilterRecord};
        QWidget* strip = mw->findChild<QWidget*>(panel);
        auto* check = mw->findChild<QCheckBox*>(box);
        strip->hide();
        check->setChecked(false);
        bool accept = false;
        (mw->*handlers[index])(*mw->ADOQuery_plan, accept);
        QVERIFY(accept);
        QVERIFY(!strip->isHidden());
        QVERIFY(check->isChecked());
        strip->hide();
    }

    // "  Фильтры" opens the finance grid's filter builder.
    void financeFilters()
    {
        ui()->dxBarButton263->trigger();
        QCOMPARE(mw->ran, QStringList{"GridDBBandedTableViewMONY"});
        QCOMPARE(ui()->dxBarButton263->text(), QStringLiteral("  Фильтры"));
    }

    // --- colour markers ---

    // The marker button toggles the focused row's marker: written, then shown; another
    // user's marker is cleared and the row becomes the user's; a user without a colour
    // is told and nothing is written.
    void markerButton_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");       // of the list
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("storedKey"); // of the table
        QTest::addColumn<int>("stored");
        QTest::newRow("project steps") << "cxGridDBBandedTableView1" << "ADOQuery_StepsProjects" << "LIST_CONTACT_COMPANY"
                                       << "ID_LIST_STEP_PROGECT_COMPANY" << 352 << "ID_CONTACT" << 104;
        QTest::newRow("attached files") << "GridDBBandedTableView_attach_doc" << "ADOQuery_LIST_ATTACH_DOC"
                                        << "LIST_ATACH_DOCUMENTS" << "ID_LIST_ATACH_DOC" << 452 << "ID_LIST_ATACH_DOC" << 452;
        QTest::newRow("stock documents") << "GridDBBandedTableViewStockDoc" << "ADOQueryStockDoc" << "LIST_STOCK_DOC"
                                         << "ID_LIST_STOCK_DOC" << 602 << "ID_LIST_STOCK_DOC" << 602;
    }
    void markerButton()
    {
        QFETCH(QString, view);
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, storedKey);
        QFETCH(int, stored);
        grid::TableView* v = viewOf(view);
        grid::Column* marker = v->columnByName(view + QStringLiteral("MARKER"));
        grid::Column* colour = v->columnByName(view + QStringLiteral("COLOR_SCHLURER_MARKER"));
        auto press = [&] { marker->editor().onButtonClick(nullptr, 0); };
        auto storedMarker = [&] {
            return scalar(QStringLiteral("SELECT coalesce(MARKER_ON::text, '-') || '/' || coalesce(ID_MANAGER_MARKER::text, '-') "
                                         "FROM %1 WHERE %2 = %3").arg(table, storedKey).arg(stored)).toString();
        };
        auto shown = [&] { return QStringLiteral("%1/%2").arg(v->value(v->focusedRecord(), marker).toInt())
                                                          .arg(v->value(v->focusedRecord(), colour).toInt()); };
        exec(QStringLiteral("UPDATE %1 SET MARKER_ON = NULL, ID_MANAGER_MARKER = NULL WHERE %2 = %3").arg(table, storedKey).arg(stored));
        query(list)->requery();
        QVERIFY(query(list)->locate(key, row));
        press();   // NULL: marked in the user's colour
        QCOMPARE(storedMarker(), QStringLiteral("1/10"));
        QCOMPARE(shown(), QStringLiteral("1/255"));
        press();   // marked: cleared, by this user
        QCOMPARE(storedMarker(), QStringLiteral("0/10"));
        QCOMPARE(shown(), QStringLiteral("0/0"));
        // another user's marker is cleared and the row becomes this user's
        exec(QStringLiteral("UPDATE %1 SET MARKER_ON = 1, ID_MANAGER_MARKER = 11 WHERE %2 = %3").arg(table, storedKey).arg(stored));
        query(list)->requery();
        QVERIFY(query(list)->locate(key, row));
        press();
        QCOMPARE(storedMarker(), QStringLiteral("0/10"));
        // a user without a colour, NULL or 0
        for (const char* none : {"NULL", "0"}) {
            exec(QStringLiteral("UPDATE MANAGERS SET COLOR_SCHLURER_MARKER = %1 WHERE ID_MANAGER = 10").arg(QLatin1String(none)));
            press();
        }
        exec("UPDATE MANAGERS SET COLOR_SCHLURER_MARKER = 255 WHERE ID_MANAGER = 10");
        QCOMPARE(storedMarker(), QStringLiteral("0/10"));
        QCOMPARE(shown(), QStringLiteral("0/0"));
        QCOMPARE(allSaid(), (QStringList{NoColour, NoColour}));
        // a statement the server refuses reaches the caller; the row stays as stored
        exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT test_refused CHECK (MARKER_ON IS DISTINCT FROM 1)").arg(table));
        QVERIFY_THROWS_EXCEPTION(std::exception, press());
        QCOMPARE(shown(), QStringLiteral("0/0"));
        QCOMPARE(storedMarker(), QStringLiteral("0/10"));
    }

    // Marked rows are painted in the marking user's colour (red in the low byte), the
    // focused cells keep the focus colours, a NULL marker paints nothing. The documents
    // page is grabbed with two marked rows.
    void markedRowsPainted_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first");
        QTest::newRow("documents") << "GridDBBandedTableView_DOCS" << "ADOQuery_LIST_DOCUMENTS" << "LIST_DOCUMENTS" << "ID_DOC" << 401;
        QTest::newRow("attached files") << "GridDBBandedTableView_attach_doc" << "ADOQuery_LIST_ATTACH_DOC"
                                        << "LIST_ATACH_DOCUMENTS" << "ID_LIST_ATACH_DOC" << 451;
        QTest::newRow("stock documents") << "GridDBBandedTableViewStockDoc" << "ADOQueryStockDoc" << "LIST_STOCK_DOC"
                                         << "ID_LIST_STOCK_DOC" << 601;
    }
    void markedRowsPainted()
    {
        QFETCH(QString, view);
        QFETCH(QString, list);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, first);
        // first: marked by the user (red); second: marked by another user (blue); third: NULL
        exec(QStringLiteral("UPDATE %1 SET MARKER_ON = CASE %2 WHEN %3 THEN 1 WHEN %4 THEN 1 ELSE NULL END, "
                            "ID_MANAGER_MARKER = CASE %2 WHEN %3 THEN 10 WHEN %4 THEN 11 END")
                 .arg(table, key).arg(first).arg(first + 1));
        query(list)->requery();
        QVERIFY(query(list)->locate(key, first + 2));
        grid::TableView* v = viewOf(view);
        auto background = [&](int id, bool focused) {
            query(list)->locate(key, id);
            grid::TableView::CellDraw cell;
            cell.record = query(list)->recNo();
            cell.column = v->columns().last();
            cell.focused = focused;
            v->OnCustomDrawCell(v, cell);
            return cell.background;
        };
        QCOMPARE(background(first, false), QColor(255, 0, 0));
        QCOMPARE(background(first + 1, false), QColor(0, 0, 255));
        QVERIFY(!background(first + 2, false).isValid());
        QVERIFY(!background(first, true).isValid());
        if (view == QLatin1String("GridDBBandedTableView_DOCS")) {
            ui()->suiPageControl1->setCurrentIndex(4);
            ui()->PageControl_documents->setCurrentIndex(0);
            mw->resize(1280, 800);
            QVERIFY(query(list)->locate(key, first + 2));
            mw->grab();
            QCoreApplication::processEvents();
            testenv::grabTo(mw, QStringLiteral("pagecommands_marked_documents.png"));
            ui()->suiPageControl1->setCurrentIndex(1);
        }
    }

    // "Отменить маркер": after the question, every row the user marked last in the page's
    // table is cleared (also rows the page does not show and rows in the recycle bin),
    // other users' stay, ID_MANAGER_MARKER stays; the page is reloaded on its row.
    void clearMyMarkers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("listKey");
        QTest::addColumn<int>("current");
        QTest::newRow("tasks") << "dxBarButton115" << "LIST_CONTACT_COMPANY" << "ID_CONTACT" << "ADOQuery_plan" << "ID_CONTACT" << 102;
        QTest::newRow("projects") << "dxBarButton116" << "LIST_PROJECT_COMPANY" << "ID_LIST_PROJECT_COMPANY"
                                  << "ADOQuery_select_project" << "ID_LIST_PROJECT_COMPANY" << 302;
        QTest::newRow("project steps") << "dxBarButton117" << "LIST_CONTACT_COMPANY" << "ID_CONTACT" << "ADOQuery_StepsProjects"
                                       << "ID_LIST_STEP_PROGECT_COMPANY" << 352;
        QTest::newRow("documents") << "dxBarButton118" << "LIST_DOCUMENTS" << "ID_DOC" << "ADOQuery_LIST_DOCUMENTS" << "ID_DOC" << 402;
        QTest::newRow("attached files") << "dxBarButton119" << "LIST_ATACH_DOCUMENTS" << "ID_LIST_ATACH_DOC"
                                        << "ADOQuery_LIST_ATTACH_DOC" << "ID_LIST_ATACH_DOC" << 452;
        QTest::newRow("finance") << "dxBarButton122" << "LIST_MANYS" << "ID_MANY" << "ADOQuery_LIST_MONY" << "ID_MANY" << 502;
        QTest::newRow("stock documents") << "dxBarButtonStockDocCancelMarker" << "LIST_STOCK_DOC" << "ID_LIST_STOCK_DOC"
                                         << "ADOQueryStockDoc" << "ID_LIST_STOCK_DOC" << 602;
    }
    void clearMyMarkers()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, list);
        QFETCH(QString, listKey);
        QFETCH(int, current);
        // all rows marked by the user, one of them in the recycle bin; the first by another user
        exec(QStringLiteral("UPDATE %1 SET MARKER_ON = 1, ID_MANAGER_MARKER = 10").arg(table));
        exec(QStringLiteral("UPDATE %1 SET ID_MANAGER_MARKER = 11 WHERE %2 = (SELECT min(%2) FROM %1)").arg(table, key));
        exec(QStringLiteral("UPDATE %1 SET TRASH = 1 WHERE %2 = (SELECT max(%2) FROM %1)").arg(table, key));
        const QString before = column(table, key, "MARKER_ON || '/' || ID_MANAGER_MARKER");
        QVERIFY(query(list)->locate(listKey, current));
        QAction* clear = mw->findChild<QAction*>(command);
        QCOMPARE(clear->text(), QStringLiteral("Отменить маркер"));
        script.answers = {false};
        clear->trigger();
        QCOMPARE(column(table, key, "MARKER_ON || '/' || ID_MANAGER_MARKER"), before);
        script.answers = {true};
        clear->trigger();
        QCOMPARE(allSaid(), (QStringList{AskClearMarkers, AskClearMarkers}));
        QCOMPARE(column(table, key, "MARKER_ON || '/' || ID_MANAGER_MARKER"),
                 QString(before).replace(QStringLiteral("1/10"), QStringLiteral("0/10")));
        QVERIFY(before.contains(QStringLiteral("1/11")));
        // read again, on the same row
        QCOMPARE(query(list)->fieldByName(listKey).asInteger(), current);
        QCOMPARE(query(list)->fieldByName("MARKER_ON").asInteger(), 0);
        exec(QStringLiteral("UPDATE %1 SET MARKER_ON = NULL, ID_MANAGER_MARKER = NULL").arg(table));
    }
};

QTEST_MAIN(TestPageCommands)
#include "tst_pagecommands.moc"
