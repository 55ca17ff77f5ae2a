// The stock documents report and the activities report, each opened by its tile over a
// real database. Stock: the documents and lines of the period's days, the exact line
// amounts, a document without lines, a narrow read scope, "Подробнее" on a closed list
// and both exports. Activities: the chosen types, the same type twice, a counterparty
// without rows, a start after the end, a narrow read scope and a failing search.
// Connections: two log-ins a day, an unknown user first, a connection begun before the
// period, an open one, and the history of a row. Turnover: every warehouse without
// transfers, one warehouse both ways, kinds 4 and 5, a narrow scope, changed dates
// before "Подробнее", a start after the end and a maximised close.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ProgramHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_ReportProdTovar.h"
#include "Tfrm_ReportTaskDocFin.h"
#include "Tfrm_ReportTimeManager.h"
#include "Tfrm_ReportTurnoverBalanceSheet.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ReportProdTovar.h"
#include "ui_Tfrm_ReportTaskDocFin.h"
#include "ui_Tfrm_ReportTimeManager.h"
#include "ui_Tfrm_ReportTurnoverBalanceSheet.h"
#include "registry/Registry.h"
#include "views/ChartGrid.h"
#include "views/ChartView.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QComboBox>
#include <QRegularExpression>
#include <QTest>

namespace {

// Stored by addUser and given again at log-in, so both calls in initTestCase have to share it.
const QString Password = QStringLiteral("Secret-77");
// The period is whole days, both ends included. Seeded rows sit on its edges: 00:00 on the 3rd and
// 23:59:59 on the 5th are in, 00:00 on the 6th is out. Moving D1 or D2 changes the expected keys
// below.
const QDate D1(2025, 3, 3);
const QDate D2(2025, 3, 5);

// Collects the different integer values of one column in ascending order, so a comparison does not
// depend on the order or repetition of the rows. A closed data set gives an empty list, the same
// as an open one without rows.
QList<int> keysOf(ado::DataSet* data, const QString& key)
{
    QList<int> out;
    if (!data->active())
        return out;
    const int k = data->fieldIndex(key);
    data->forEachRow([&](int row) {
        const int id = data->value(row, k).toInt();
        if (!out.contains(id))
            out << id;
    });
    std::sort(out.begin(), out.end());
    return out;
}

QString amountOf(ado::DataSet* data, int line, const char* field)
{
    const int k = data->fieldIndex(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"));
    const int f = data->fieldIndex(QLatin1String(field));
    QString out = QStringLiteral("<none>");
    data->forEachRow([&](int row) {
        if (data->value(row, k).toInt() == line)
            out = data->value(row, f).value<ado::Decimal>().toString();
    });
    return out;
}

// Answers the question for an export file from exportAnswer and ignores the suggested name, so an
// export runs without a dialog. The answer has to be set before the export is triggered.
class ExportingWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    QString exportAnswer;
    QString ChooseExportFile(const QString&) override { return exportAnswer; }
};

} // namespace

// The test functions share one database, one logged-in main window and one data module, all built
// in initTestCase. They leave the seeded rows alone, so the expected lists hold in whatever order
// the functions run. What a test does change, such as the user, the rights or a database function,
// is put back by init or by the test itself.
class TestStockActivityReports : public QObject {
    Q_OBJECT

    TMessageScript script;
    // Filled by freshDatabase; exec takes the database from here, so it cannot be used earlier.
    ado::ConnectionSettings db;
    ExportingWindow* mw = nullptr;
    QTemporaryDir dir;
    // A copy of the rights as they were after the log-in. Tests overwrite the ones in DataModule1,
    // and init copies these back.
    TGeneralRights generalRights;

    // Runs as the owner because the tests not only insert rows but also rename a function, which
    // an ordinary database user may not do.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // Changes the current user without a new log-in: first the ids, then the read filters loaded
    // for them. Call it before opening a report, so that its searches run with the new scope.
    // GeneralRights is not touched here.
    void beUser(int user, int group)
    {
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(user, group);
    }

    // Runs command, which opens the window W, and hands that window to action while it is open.
    // The watcher is set first because a modal window can hold command in its own event loop until
    // it closes. A failing QVERIFY or QCOMPARE inside action returns only from action: the test is
    // marked failed, but the code after it still runs.
    template <class W>
    void whileOpen(const std::function<void()>& command, const std::function<void(W*)>& action)
    {
        bool done = false;
        bool reached = false;
        // The window is recognised by its object name, so a form's objectName has to equal its
        // class name, or action is not reached.
        const QString name = QLatin1String(W::staticMetaObject.className());
        testenv::whenModalShows([name](QWidget* w) { return w->objectName() == name; },
                                [&](QWidget* w) {
                                    reached = true;
                                    action(qobject_cast<W*>(w));
                                },
                                done);
        command();
        // If the window does not show and finish, the failure lists the messages shown so far,
        // which usually tell why.
        QTRY_VERIFY2(done, qPrintable(script.texts().join(QLatin1Char('|'))));
        QVERIFY(reached);
    }

    void openStock(const std::function<void(Tfrm_ReportProdTovar*)>& action)
    {
        whileOpen<Tfrm_ReportProdTovar>([this] { mw->cxButton2Click(); }, action);
    }

    void openTurnover(const std::function<void(Tfrm_ReportTurnoverBalanceSheet*)>& action)
    {
        whileOpen<Tfrm_ReportTurnoverBalanceSheet>([this] { mw->dxBarButtonTurnoverBalanceSheetClick(); }, action);
    }

    // Fills in the warehouse and the dates and then clicks apply; setting the editors alone leaves
    // the sheet as it was. The tests pass -1 for every warehouse.
    static void applyPeriod(Tfrm_ReportTurnoverBalanceSheet* w, int stock, const QDate& from, const QDate& to)
    {
        w->ui->cxLookupComboBoxStock->setCurrentIndex(w->ui->cxLookupComboBoxStock->findData(stock));
        w->ui->DateEditPeriodStart->setDate(from);
        w->ui->DateEditPeriodFinish->setDate(to);
        w->ui->cxButtonApplyPeriod->click();
    }

private Q_SLOTS:
    // The order matters. The data module and the message script come first, then the database with
    // its rows, then the log-in, which needs the user and rights just added. The rights are copied
    // only after the log-in.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Otherwise Qt could ask the application to quit when a report closes as the last visible
        // window, and the later tests would lose their event loop.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // The group may already be in the fresh database; the conflict clause keeps the insert
        // from failing then.
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (1, 'Продажи') "
             "ON CONFLICT DO NOTHING");
        // 11 reads only his own stock documents (group 8)
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP, ID_GROUP_COMPANY) VALUES "
             "(11, 'Свой', 'True', 8, 1)");
        // These rows make the scope of group 8 narrow. User 11 therefore sees stock documents 1, 2
        // and 5 but not 6, and counterparty 301 but not 302 or 303.
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ, ONLY_USER_EDIT) "
             "VALUES (8, 6, 'True', 'True'), (8, 1, 'True', 'True')");
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, REPORT_SAVE) VALUES (8, 'True', 'True')");
        // The two counterparties differ in their manager: 301 belongs to user 11 and 302 to user
        // 10. Neither is public, so ownership alone decides what a narrow scope shows.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, PUBLIC_COMPANY, TRASH, "
             "YUR_FIZ) VALUES (301, 'Своя', 11, 1, 'False', 0, 1), (302, 'Чужая', 10, 1, 'False', 0, 1)");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (1, 'Черновик', 0)");
        // 1 at the first midnight, 2 in the last second, 3 at the next midnight (out),
        // 4 before the period (out), 5 without lines, 6 another user's
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER, ID_STOCK_DOC_STATE, DATE_DOC) VALUES "
             "(1, 301, 11, 1, '2025-03-03 00:00'), (2, 301, 11, 1, '2025-03-05 23:59:59'), "
             "(3, 301, 11, 1, '2025-03-06 00:00'), (4, 301, 11, 1, '2025-03-02 23:59:59'), "
             "(5, 301, 11, 1, '2025-03-04 12:00'), (6, 302, 10, 1, '2025-03-04 12:00')");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_COMPANY, PRIM_TOVAR, QNT, "
             "PRICE1_NOT_D, DISCOUNT) VALUES "
             "(11, 1, 301, 'Станок', 1, 1234567.89, 0), "    // no discount, a large price kept exact
             "(12, 1, 301, 'Подарок', 3, 250.00, 100), "     // the whole price off
             "(13, 2, 301, 'Болты', 4, 99.99, 15), "
             "(31, 3, 301, 'Гайки', 1, 10, 0), (41, 4, 301, 'Шайбы', 1, 10, 0), (61, 6, 302, 'Чужое', 2, 5, 0)");
        // activities: 303 has no row at all, 304 is in the bin; "Звонок" is named twice
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, PUBLIC_COMPANY, TRASH, "
             "YUR_FIZ) VALUES (303, 'Пустая', 10, 1, 'False', NULL, 1), (304, 'Удалённая', 11, 1, 'False', 1, 1)");
        // Types 21 and 23 share a name. Choosing that name in a box finds the first entry, 21, so
        // contact 5 of type 23 must not be counted.
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (21, 'Звонок'), (22, 'Встреча'), "
             "(23, 'Звонок')");
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (31, 'Счет'), (32, 'Акт')");
        // For 301 on 5 March only contacts 1 and 2 count under type 21. Contact 3 falls on the
        // next midnight, 4 on the day before, 5 has the other type of the same name, and 7 is in
        // the bin. Contact 6 is the single one of 302.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_VID_CONTACT, DATA_CONTACT, TRASH) VALUES "
             "(1, 301, 21, '2025-03-05 10:00', 0), (2, 301, 21, '2025-03-05 23:59:59', 0), "
             "(3, 301, 21, '2025-03-06 00:00', 0), (4, 301, 22, '2025-03-04 10:00', 0), "
             "(5, 301, 23, '2025-03-05 10:00', 0), (6, 302, 21, '2025-03-05 10:00', 0), "
             "(7, 301, 21, '2025-03-05 11:00', 1)");
        // Documents 1 and 2 give type 31 a count of 2 and a sum of 1000.50 + 234567.89 =
        // 235568.39. Document 4 lies on the next midnight and would add 5 if the end of the day
        // were taken too late.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, DATA_DOC, SUMMA, TRASH) VALUES "
             "(1, 301, 31, '2025-03-05 09:00', 1000.50, 0), (2, 301, 31, '2025-03-05 12:00', 234567.89, 0), "
             "(3, 301, 32, '2025-03-05 12:00', 70, 0), (4, 301, 31, '2025-03-06 00:00', 5, 0)");
        // Only payments with ID_NAPR 1 belong in the paid sum: 301 shows 500.25, without the 99 of
        // payment 2.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_NAPR, SUM_RUB, DATE_MANY, TRASH) VALUES "
             "(1, 301, 1, 500.25, '2025-03-05 10:00', 0), (2, 301, 2, 99, '2025-03-05 10:00', 0), "
             "(3, 302, 1, 10, '2025-03-05 10:00', 0)");
        // connections: 11 twice on the 4th and once from the 2nd into the 3rd, an unknown
        // connection on the 4th, 10 still connected since the 5th, 11 at the next midnight
        exec("INSERT INTO LIST_COUNTRY (ID, ID_MANAGER, DATE_IN, DATE_OUT) VALUES "
             "(901, 11, '2025-03-04 09:00', '2025-03-04 12:00'), (902, 11, '2025-03-04 14:00', '2025-03-04 18:30:15'), "
             "(903, 11, '2025-03-02 23:00', '2025-03-03 01:00'), (904, 999, '2025-03-04 10:00', '2025-03-04 10:01'), "
             "(905, 10, '2025-03-05 08:00', NULL), (906, 11, '2025-03-06 00:00', '2025-03-06 01:00')");
        // turnover, 10 to 20 June 2024: warehouses 71 and 72, bricks (cost 10) and cement
        // (cost 100); kinds 1 to 5 of types 51 to 55; state 2 final, 3 not
        exec("INSERT INTO LIST_SPR_STOCK (ID_STOCK, NAME) VALUES (71, 'Главный'), (72, 'Второй')");
        // The kind in ID_STOCK_DOC_ENTITY decides how a document counts: 1 is a receipt, 2 an
        // issue, 3 a transfer from ID_STOCK to ID_STOCK_TARGET. Kind 4 changes only the closing
        // remains, and the kind 5 document changes none of the expected figures.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_TYPE (ID_STOCK_DOC_TYPE, NAME, ID_STOCK_DOC_ENTITY) VALUES "
             "(51, 'Приходная', 1), (52, 'Расходная', 2), (53, 'Перемещение', 3), (54, 'Ввод', 4), (55, 'Резерв', 5)");
        // Only final documents are counted. Document 107 is the one in state 3, and its quantity
        // of 9 would show up at once in the figures of item 81.
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (2, 'Проведен', 1), "
             "(3, 'Черновик склада', 0)");
        // The cost of item 81, 10, differs from the 12 and 20 in its documents, so a sum valued at
        // the wrong price is noticed.
        exec("INSERT INTO LIST_TOVAR (ID_TOVAR, DISCRIPTION_TOVAT, SS_PRICE_TOVAR) VALUES (81, 'Кирпич', 10), "
             "(82, 'Цемент', 100)");
        // Document 101 precedes the period and makes the opening remains, 102 stands on its first
        // midnight, and 106 on the midnight just after its last day. The quantity of 1000 in 106
        // makes a wrong upper bound obvious.
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER, ID_STOCK_DOC_TYPE, ID_STOCK_DOC_STATE, "
             "ID_STOCK, ID_STOCK_TARGET, DATE_DOC) VALUES "
             "(101, 301, 11, 51, 2, 71, NULL, '2024-06-01'), (102, 301, 11, 51, 2, 71, NULL, '2024-06-10 00:00'), "
             "(103, 301, 11, 52, 2, 71, NULL, '2024-06-15'), (104, 301, 11, 53, 2, 71, 72, '2024-06-16'), "
             "(105, 301, 11, 54, 2, 72, NULL, '2024-06-12'), (109, 301, 11, 55, 2, 71, NULL, '2024-06-13'), "
             "(106, 301, 11, 51, 2, 71, NULL, '2024-06-21 00:00'), (107, 301, 11, 51, 3, 71, NULL, '2024-06-14'), "
             "(108, 302, 10, 51, 2, 72, NULL, '2024-06-14')");
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, ID_TOVAR, QNT, PRICE1_DISCOUNT) "
             "VALUES (201, 101, 81, 100, 12), (202, 102, 81, 50, 12), (203, 103, 81, 30, 20), (204, 104, 81, 20, 12), "
             "(205, 105, 82, 5, 100), (209, 109, 81, 7, 12), (206, 106, 81, 1000, 12), (207, 107, 81, 9, 12), "
             "(208, 108, 82, 3, 100)");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<ExportingWindow>(db, QStringLiteral("admin"), Password);
        // Taken before any test changes the rights and after the log-in; init depends on this
        // copy.
        generalRights = DataModule1->GeneralRights;
        mw->resize(1280, 860);
        mw->TopMenuReportsClick();
        // The picture is dropped. Rendering makes Qt lay out the reports page before a test calls
        // one of its tiles.
        mw->grab();
        InstallProgramHooks();
    }

    // Takes things down in reverse: the windows go before the data module they work with, and the
    // message script is uninstalled because it is a member of this object and ends with it.
    void cleanupTestCase()
    {
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }

    // Qt Test calls this before each test function and again before each of its data rows. A row
    // that switched to user 11 or took away the right to save therefore cannot affect the next
    // one.
    void init()
    {
        testcore::beginScriptedTest(script);
        DataModule1->GeneralRights = generalRights;
        DataModule1->GeneralRights.ReportSave = true;
        DataModule1->GeneralRights.ReportAll = true;
        frm_ConectWindow->DbAdminPrivilege = true;
        beUser(10, 7);
    }

    // The documents of the days of the period the user may read, each line of them in
    // the flat list; a document without lines has no line.
    void stockRows_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("docs");
        QTest::addColumn<QList<int>>("lines");
        QTest::newRow("every reader") << 10 << 7 << QList<int>{1, 2, 5, 6} << QList<int>{11, 12, 13, 61};
        QTest::newRow("own documents") << 11 << 8 << QList<int>{1, 2, 5} << QList<int>{11, 12, 13};
    }
    void stockRows()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(QList<int>, docs);
        QFETCH(QList<int>, lines);
        // Comes before the window is opened, since init has just made user 10 current.
        beUser(user, group);
        openStock([&](Tfrm_ReportProdTovar* w) {
            w->ui->DateEdit1->setDate(D1);
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            QCOMPARE(keysOf(w->ADOQueryListStockDoc, QStringLiteral("ID_LIST_STOCK_DOC")), docs);
            QCOMPARE(keysOf(w->ADOQueryListStockDocTovar, QStringLiteral("ID_LIST_STOCK_DOC_TOVAR")), lines);
            // the document without lines shows an empty detail
            QVERIFY(w->ADOQueryListStockDoc->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 5));
            // Waits, because the detail grid may follow the current document only after some
            // events have run.
            QTRY_COMPARE(w->GridStockDocDBTableViewTovar->rowCount(), 0);
            QVERIFY(w->ADOQueryListStockDoc->locate(QStringLiteral("ID_LIST_STOCK_DOC"), 1));
            QTRY_COMPARE(w->GridStockDocDBTableViewTovar->rowCount(), 2);
            // Adding a view to this grid or taking one away means changing this number.
            QCOMPARE(w->ui->cxGrid2->views().size(), 9);
            // The picture is for looking at while debugging and is compared with nothing; it goes
            // into the temporary directory.
            w->grab().save(dir.filePath(QStringLiteral("stock.png")));
        });
    }

    // The amounts of a line in exact decimals.
    void lineAmounts_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("discount");
        // The nine digits would not survive a 32-bit float, which keeps about seven.
        QTest::newRow("no discount, large") << 11 << "1234567.89" << "1234567.89" << "0";
        // With 100 % off the price and the sum are 0, and the discount is the whole amount: 3 x
        // 250.00 = 750.
        QTest::newRow("100 %") << 12 << "0" << "0" << "750";
        // The price is rounded before it is multiplied: 99.99 less 15 % is 84.9915, so 84.99, and
        // 4 x 84.99 = 339.96. The discount is the rest of the full amount: 399.96 - 339.96 = 60.
        // Rounding only at the end would give 339.97.
        QTest::newRow("15 %") << 13 << "84.99" << "339.96" << "60";
    }
    void lineAmounts()
    {
        QFETCH(int, line);
        QFETCH(QString, price);
        QFETCH(QString, sum);
        QFETCH(QString, discount);
        openStock([&](Tfrm_ReportProdTovar* w) {
            w->ui->DateEdit1->setDate(D1);
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            ado::DataSet* q = w->ADOQueryListStockDocTovar;
            // Compares the parsed numbers and not their spelling, so the expected values can be
            // written in short form.
            auto same = [](const QString& a, const QString& b) {
                return ado::Decimal::fromString(a) == ado::Decimal::fromString(b);
            };
            QVERIFY2(same(amountOf(q, line, "ITOG_PRICE"), price), qPrintable(amountOf(q, line, "ITOG_PRICE")));
            QVERIFY2(same(amountOf(q, line, "SUMMA"), sum), qPrintable(amountOf(q, line, "SUMMA")));
            QVERIFY2(same(amountOf(q, line, "ITOG_DISCOUNT"), discount), qPrintable(amountOf(q, line, "ITOG_DISCOUNT")));
        });
    }

    // "Подробнее" on a closed list says so and opens nothing.
    void cardOnClosedList()
    {
        openStock([&](Tfrm_ReportProdTovar* w) {
            // Both queries are closed here, whatever state the window opened them in, because each
            // of the two commands below works on its own list.
            w->ADOQueryListStockDoc->close();
            w->ADOQueryListStockDocTovar->close();
            w->ui->dxBarButton2->trigger();
            w->ui->dxBarButton3->trigger();
            // Two commands, two messages. Comparing the whole list also shows that no other
            // information message was given.
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList(2, Tfrm_ReportProdTovar::NotActiveText));
        });
    }

    // Both exports write the grid they stand over, and only for a group that may save.
    void exports_data()
    {
        // Each command is paired with a caption that its own grid must put into the header row of
        // the workbook.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("column");
        for (bool save : {true, false}) {
            QTest::addRow("documents %d", save) << "ToolButton37" << save << "Тип складского документа";
            QTest::addRow("lines %d", save) << "dxBarButton9" << save << "Код складского документа";
        }
    }
    void exports()
    {
        QFETCH(QString, command);
        QFETCH(bool, save);
        QFETCH(QString, column);
        // Set before the window opens, because the state of the export action is checked there.
        // init gives the right back before the next row.
        DataModule1->GeneralRights.ReportSave = save;
        // The name joins the command and the flag, for example ToolButton371.xlsx, so a file left
        // by an earlier data row cannot pass for this one.
        const QString file = dir.filePath(command + QString::number(save) + QStringLiteral(".xlsx"));
        mw->exportAnswer = file;
        openStock([&](Tfrm_ReportProdTovar* w) {
            w->ui->DateEdit1->setDate(D1);
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            auto* action = w->findChild<QAction*>(command);
            QVERIFY(action);
            QCOMPARE(action->isEnabled(), save);
            // Triggered in both cases: without the right, no file may appear even so.
            action->trigger();
        });
        QCOMPARE(QFile::exists(file), save);
        // Without the right there is no workbook to read.
        if (!save)
            return;
        xlsx::WorkbookReader reader(file);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QStringList header;
        for (int c = 0; c < sheet.columnCount(); ++c)
            header << sheet.value(0, c).toString();
        QVERIFY2(header.contains(column), qPrintable(header.join(QLatin1Char('|'))));
    }
    // --- the activities report ---

    // Each counterparty outside the bin the user may read, with its counts and sums of
    // the chosen types on 5 March; a type not chosen counts nothing, a name listed
    // twice takes its first row, the same type twice fills both columns alike.
    void activities_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("choices");   // task 1, task 2, document 1, document 2
        QTest::addColumn<QStringList>("rows");      // "company: c1 c2 d1 s1 d2 s2 paid"
        // Payments do not depend on the chosen types, so they are summed even here. Counterparty
        // 303 is listed although its TRASH is NULL, which counts as not in the bin; 304 with TRASH
        // 1 is left out.
        QTest::newRow("nothing chosen") << 10 << 7 << QStringList{"", "", "", ""}
                                        << QStringList{"301: 0 0 0 0 0 0 500.25", "302: 0 0 0 0 0 0 10",
                                                       "303: 0 0 0 0 0 0 0"};
        // The second column is 0 for 301 because its only contact of type 22 is on 4 March, a day
        // before the period searched.
        QTest::newRow("types chosen") << 10 << 7 << QStringList{"Звонок", "Встреча", "Счет", "Акт"}
                                      << QStringList{"301: 2 0 2 235568.39 1 70 500.25",
                                                     "302: 1 0 0 0 0 0 10", "303: 0 0 0 0 0 0 0"};
        // Both columns of a pair have to carry the full count: neither takes rows away from the
        // other.
        QTest::newRow("same type twice") << 10 << 7 << QStringList{"Звонок", "Звонок", "Акт", "Акт"}
                                         << QStringList{"301: 2 2 1 70 1 70 500.25", "302: 1 1 0 0 0 0 10",
                                                        "303: 0 0 0 0 0 0 0"};
        // User 11 also owns 304, but that one is in the bin, so a single row is left.
        QTest::newRow("own counterparties") << 11 << 8 << QStringList{"Звонок", "", "Счет", ""}
                                            << QStringList{"301: 2 0 2 235568.39 0 0 500.25"};
    }
    void activities()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, rows);
        beUser(user, group);
        whileOpen<Tfrm_ReportTaskDocFin>([this] { mw->suiURLLabel1Click(); }, [&](Tfrm_ReportTaskDocFin* w) {
            // nothing is searched on show
            QVERIFY(!w->ADOQuery_REPORT->active());
            // The same order as in choices, since the loop below pairs them by index.
            QComboBox* boxes[] = {w->ui->Contact1Box, w->ui->Contact2Box, w->ui->Doc1Box, w->ui->Doc2Box};
            for (int i = 0; i < 4; ++i)
                if (!choices[i].isEmpty())
                    boxes[i]->setCurrentIndex(boxes[i]->findText(choices[i]));
            // Choosing a type does two things before any search: it stores the type's id and puts
            // the name into the column captions. The id must be 21, the first of the two types
            // with this name.
            if (!choices[0].isEmpty()) {
                QCOMPARE(w->TaskTypeId1, QStringLiteral("21"));
                QCOMPARE(w->cxGrid1DBTableView1->columnByName(QStringLiteral("cxGrid1DBTableView1COUNT_CONTACT_TYPE1"))
                             ->caption(),
                         QLatin1Char('[') + choices[0] + QStringLiteral("](кол-во)"));
            }
            if (!choices[2].isEmpty())
                QCOMPARE(w->cxGrid1DBTableView1->columnByName(QStringLiteral("cxGrid1DBTableView1SUM_DOC_TYPE1"))
                             ->caption(),
                         QLatin1Char('[') + choices[2] + QStringLiteral("](сумма р.)"));
            // Both ends on the same day still mean the whole day: contact 2 at 23:59:59 counts,
            // and contact 3 at the next midnight does not.
            w->ui->DateEdit1->setDate(D2);
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            ado::DataSet* q = w->ADOQuery_REPORT;
            QStringList got;
            // The order here is the order of the figures in the expected texts; change both
            // together.
            const char* fields[] = {"COUNT_CONTACT_TYPE1", "COUNT_CONTACT_TYPE2", "COUNT_DOC_TYPE1", "SUM_DOC_TYPE1",
                                    "COUNT_DOC_TYPE2", "SUM_DOC_TYPE2", "SUM_PAYED"};
            q->forEachRow([&](int row) {
                QStringList values;
                for (const char* f : fields) {
                    const QVariant v = q->value(row, q->fieldIndex(QLatin1String(f)));
                    // Sums may arrive as Decimal and counts as other types, so both go through
                    // text into a Decimal. A text that is not a number is kept as it stands.
                    const auto d = ado::Decimal::fromString(v.canConvert<ado::Decimal>()
                                                                ? v.value<ado::Decimal>().toString()
                                                                : v.toString());
                    // Writes two decimals and then cuts the trailing zeros: 70.00 becomes 70, and
                    // 500.25 stays. The pattern relies on those decimals, as a bare 10 would be
                    // cut to 1.
                    values << (d ? d->toString(2).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                                 : v.toString());
                }
                // An empty value and a dash are read as 0, so the test does not tell a missing sum
                // from a zero one.
                for (QString& v : values)
                    if (v.isEmpty() || v == QLatin1String("-"))
                        v = QStringLiteral("0");
                got << q->value(row, q->fieldIndex(QStringLiteral("ID_COMPANY"))).toString() + QStringLiteral(": ")
                           + values.join(QLatin1Char(' '));
            });
            // Sorting as text is enough here, because the ids all have three digits.
            got.sort();
            QCOMPARE(got, rows);
            QVERIFY(script.texts().isEmpty());
        });
    }

    // A start after the end is said and becomes the end; a failing search is said and
    // the rows already shown stay.
    void activitiesPeriodAndFailure()
    {
        whileOpen<Tfrm_ReportTaskDocFin>([this] { mw->suiURLLabel1Click(); }, [&](Tfrm_ReportTaskDocFin* w) {
            w->ui->Doc1Box->setCurrentIndex(w->ui->Doc1Box->findText(QStringLiteral("Счет")));
            // The start is five days after the end. The search must move it back to 5 March and
            // still run, which is why the two invoices of that day are found below.
            w->ui->DateEdit1->setDate(QDate(2025, 3, 10));
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            QCOMPARE(w->ui->DateEdit1->date(), D2);
            QVERIFY(script.texts().join(QLatin1Char('|')).contains(QStringLiteral("Начальная дата не должна быть больше конечной!")));
            QVERIFY(w->ADOQuery_REPORT->locate(QStringLiteral("ID_COMPANY"), 301));
            QCOMPARE(w->ADOQuery_REPORT->fieldByName(QStringLiteral("COUNT_DOC_TYPE1")).asInteger(), 2);
            const int shown = w->ADOQuery_REPORT->recordCount();
            // Drops the message about the dates, so that the count below covers only the failing
            // search.
            script.said.clear();
            // The search calls this function, so renaming it makes the next search fail inside the
            // database.
            exec("ALTER FUNCTION dbo.GET_SUM_PAYED_FOR_COMPANY(integer, timestamp, timestamp) RENAME TO GONE_PAYED");
            w->ui->ButtonSearch->click();
            // Renamed back before anything is checked. A failing check leaves the lambda at once,
            // and the function would then stay missing for the tests that follow.
            exec("ALTER FUNCTION dbo.GONE_PAYED(integer, timestamp, timestamp) RENAME TO GET_SUM_PAYED_FOR_COMPANY");
            QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
            QVERIFY(w->ADOQuery_REPORT->active());
            QCOMPARE(w->ADOQuery_REPORT->recordCount(), shown);
        });
    }
    // --- the connections report ---

    // One row per user and day, the unknown connections first; an open connection leaves
    // the last log-out and the difference empty; the connections of the row's user in
    // the period follow the row, also one begun before the period.
    void connections()
    {
        whileOpen<Tfrm_ReportTimeManager>([this] { mw->suiURLLabel_TIME_MANAGERClick(); },
                                          [&](Tfrm_ReportTimeManager* w) {
            // shown for today
            QCOMPARE(w->ui->DateEdit1->date(), QDate::currentDate());
            // Unlike the activities report, this one searches as soon as it is shown.
            QVERIFY(w->ADOQuery1->active());
            w->ui->DateEdit1->setDate(D1);
            w->ui->DateEdit2->setDate(D2);
            w->ui->ButtonSearch->click();
            ado::DataSet* q = w->ADOQuery1;
            QStringList rows;
            q->forEachRow([&](int row) {
                // Turns NULL into a dash and a date-time into its day and time, so an empty
                // log-out stands out in the expected rows.
                auto text = [&](const char* f) {
                    const QVariant v = q->value(row, q->fieldIndex(QLatin1String(f)));
                    return v.isNull() ? QStringLiteral("-")
                           : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("dd HH:mm:ss"))
                                                                : v.toString();
                };
                rows << QStringList{text("MANAGER_NAME"), text("DATE"), text("TIME_IN"), text("OUT_TIME"),
                                    text("ALL_TIME")}.join(QLatin1Char('|'));
            });
            // The rows are not sorted here, so their order is checked too. The difference runs
            // from the first log-in to the last log-out: 09:00:00 to 18:30:15 gives 9:30:15, with
            // the break from 12:00 to 14:00 included. Connection 903 gives no row of its own
            // because it began on the 2nd.
            QCOMPARE(rows, (QStringList{"-|{ 4.3.2025 }|04 10:00:00|04 10:01:00|0:01:00",
                                        "Пользователь 10|{ 5.3.2025 }|05 08:00:00|-|-",
                                        "Свой|{ 4.3.2025 }|04 09:00:00|04 18:30:15|9:30:15"}));
            QVERIFY(q->locate(QStringLiteral("ID_MANAGER"), 11));
            // The detail follows the current row. It includes 903, which ended within the period,
            // but not 906, which began on the midnight after it.
            QCOMPARE(keysOf(w->ADOQuery2, QStringLiteral("ID")), (QList<int>{901, 902, 903}));
            QVERIFY(q->locate(QStringLiteral("ID_MANAGER"), 999));
            QCOMPARE(keysOf(w->ADOQuery2, QStringLiteral("ID")), QList<int>{904});
            // the history window shows the focused user's connections
            QObject* given = nullptr;
            // Has to be set before the double click that opens the history window. The callback
            // only notes which data source the window was given.
            testwin::watch(QStringLiteral("Tfrm_HistoryConnectDay"), [&given](QDialog* h) {
                given = h->property("ConnectionSource").value<QObject*>();
            });
            w->cxGrid1DBTableView1CellDblClick();
            // It must be the very object behind the detail and not a copy, so the history shows
            // the connections of the current row, here those of user 999.
            QCOMPARE(given, static_cast<QObject*>(w->DataSource2));
            QVERIFY(script.texts(TMessageScript::Plain).isEmpty());
            w->grab().save(dir.filePath(QStringLiteral("connections.png")));
        });
    }

    void spanTexts_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("text");
        const QDateTime t(QDate(2025, 3, 4), QTime(9, 0));
        // Hours are written without a leading zero, minutes and seconds always with two digits.
        QTest::newRow("8 h 5 min 30 s") << t << t.addSecs(8 * 3600 + 5 * 60 + 30) << "8:05:30";
        QTest::newRow("none") << t << t << "0:00:00";
        // An open connection has no end and gives an empty text, which differs from the 0:00:00 of
        // an empty span.
        QTest::newRow("open") << t << QDateTime() << "";
        // The span is written as a date-time counted from 30.12.1899. Twenty-six hours are one day
        // and two hours, so the text shows the next date and 2:00:00 instead of 26:00:00.
        QTest::newRow("a day and two hours") << t << t.addSecs(26 * 3600) << "31.12.1899 2:00:00";
    }
    void spanTexts()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, text);
        // An invalid end is passed as an empty QVariant, standing for the NULL of an open
        // connection. SpanText is static, so no window is needed.
        QCOMPARE(Tfrm_ReportTimeManager::SpanText(from, to.isValid() ? QVariant(to) : QVariant()), text);
    }
    // --- the turnover sheet ---

    // One row per goods item counted in the period: receipts and issues, transfers only
    // for one warehouse (out of the sender, into the receiver), input and reserves only
    // in the remains; the remains valued at the cost price; the user's own documents
    // only for a narrow scope.
    void turnoverSheet_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("stock");
        QTest::addColumn<QStringList>("rows");   // "item: begin debit credit end | the four sums"
        // Item 81 ends at 100 + 50 - 30 = 120; transfer 104 cancels out over all warehouses.
        // Remains are valued at cost, 120 x 10 = 1200, but receipts and issues at the document
        // price, 50 x 12 = 600 and 30 x 20 = 600. Item 82 ends at 8: the receipt of 3 and the
        // input of 5, which is not in the receipts column.
        QTest::newRow("every warehouse") << 10 << 7 << -1
                                         << QStringList{"81: 100 50 30 120 | 1000 600 600 1200",
                                                        "82: 0 3 0 8 | 0 300 0 800"};
        // For the sender the 20 of transfer 104 are an issue: 30 + 20 = 50, worth 600 + 20 x 12 =
        // 840. That leaves 100 at the end.
        QTest::newRow("sender") << 10 << 7 << 71 << QStringList{"81: 100 50 50 100 | 1000 600 840 1000"};
        // For the receiver the same transfer is a receipt of 20, worth 240 at the document price,
        // while the remains are worth 200 at cost.
        QTest::newRow("receiver") << 10 << 7 << 72
                                  << QStringList{"81: 0 20 0 20 | 0 240 0 200", "82: 0 3 0 8 | 0 300 0 800"};
        // Receipt 108 belongs to user 10. Without it item 82 has only the input of document 105,
        // and that alone gives no row.
        QTest::newRow("own documents") << 11 << 8 << -1 << QStringList{"81: 100 50 30 120 | 1000 600 600 1200"};
    }
    void turnoverSheet()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(int, stock);
        QFETCH(QStringList, rows);
        beUser(user, group);
        openTurnover([&](Tfrm_ReportTurnoverBalanceSheet* w) {
            // opened empty on "ВСЕ"
            QVERIFY(!w->ADOQueryReportData->active());
            QCOMPARE(w->ui->cxLookupComboBoxStock->currentText(), QStringLiteral("ВСЕ"));
            applyPeriod(w, stock, QDate(2024, 6, 10), QDate(2024, 6, 20));
            ado::DataSet* q = w->ADOQueryReportData;
            QStringList got;
            // Gives the figure in whole units, so fractions are not compared; the seeded amounts
            // are all whole.
            auto n = [&](int row, const char* f) {
                const QVariant v = q->value(row, q->fieldIndex(QLatin1String(f)));
                const auto d = ado::Decimal::fromString(v.canConvert<ado::Decimal>() ? v.value<ado::Decimal>().toString()
                                                                                     : v.toString());
                return d ? d->toString(0) : v.toString();
            };
            q->forEachRow([&](int row) {
                got << n(row, "ID_TOVAR") + QStringLiteral(": ")
                           + QStringList{n(row, "REMAINS_BEGIN_QNT"), n(row, "DEBIT_QNT"), n(row, "CREDIT_QNT"),
                                         n(row, "REMAINS_END_QNT")}.join(QLatin1Char(' '))
                           + QStringLiteral(" | ")
                           + QStringList{n(row, "REMAINS_BEGIN_SUMM"), n(row, "DEBIT_SUMM"), n(row, "CREDIT_SUMM"),
                                         n(row, "REMAINS_END_SUMM")}.join(QLatin1Char(' '));
            });
            got.sort();
            QCOMPARE(got, rows);
            if (stock == 72)
                w->grab().save(dir.filePath(QStringLiteral("turnover.png")));
        });
    }

    // "Подробнее" takes the dates as they stand; no current row says so; a start after
    // the end gives an empty sheet and no message.
    void turnoverMovements()
    {
        openTurnover([&](Tfrm_ReportTurnoverBalanceSheet* w) {
            // No period has been applied yet, so there is no current item. The command has to say
            // so and stay on the first page.
            w->ui->dxBarButtonShowStockDocs->trigger();
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{"Не выбран товар."});
            QCOMPARE(w->ui->cxPageControlReport->currentIndex(), 0);
            applyPeriod(w, 71, QDate(2024, 6, 10), QDate(2024, 6, 20));
            QVERIFY(w->ADOQueryReportData->locate(QStringLiteral("ID_TOVAR"), 81));
            w->ui->dxBarButtonShowStockDocs->trigger();
            QCOMPARE(w->ui->cxPageControlReport->currentIndex(), 1);
            // Document 101 is before the period, 106 after it, and 107 is not final. The reserve
            // 109 is left out as well, although its item, warehouse and date fit.
            QCOMPARE(keysOf(w->ADOQueryStockDocs, QStringLiteral("ID_LIST_STOCK_DOC")), (QList<int>{102, 103, 104}));
            QVERIFY(w->ui->cxLabelStockDocTitleTovar->text().startsWith(QStringLiteral("Кирпич за период с ")));
            w->grab().save(dir.filePath(QStringLiteral("movements.png")));
            w->ui->dxBarButtonShowReport->trigger();
            QCOMPARE(w->ui->cxPageControlReport->currentIndex(), 0);
            // Going back closes the movements, so the next opening has to query again with the
            // current dates.
            QVERIFY(!w->ADOQueryStockDocs->active());
            // the start moved on without applying: the movements follow the editors
            w->ui->DateEditPeriodStart->setDate(QDate(2024, 6, 15));
            w->ui->dxBarButtonShowStockDocs->trigger();
            // Document 102 of 10 June drops out, while 103 of the 15th and 104 of the 16th stay,
            // although the sheet itself still covers the period from the 10th.
            QCOMPARE(keysOf(w->ADOQueryStockDocs, QStringLiteral("ID_LIST_STOCK_DOC")), (QList<int>{103, 104}));
            w->ui->dxBarButtonShowReport->trigger();
            // Drops the earlier message about the missing item, so that the check at the end sees
            // only what the last apply says.
            script.said.clear();
            applyPeriod(w, -1, QDate(2024, 6, 20), QDate(2024, 6, 10));
            // The query did run and found nothing. The dates are not corrected here as they are in
            // the activities report.
            QVERIFY(w->ADOQueryReportData->active());
            QVERIFY(w->ADOQueryReportData->isEmpty());
            QVERIFY(script.texts().isEmpty());
        });
    }

    // A maximised close keeps the size of the normal window; a missing value is read as
    // the design's, the others still apply.
    void turnoverWindowState()
    {
        {
            // The block ends the registry object before the window is opened, so the values are in
            // place when the window reads them.
            reg::Registry r;
            QVERIFY(r.openKey(Tfrm_ReportTurnoverBalanceSheet::FormsKey, true));
            r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_width"), 900);
            r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_height"), 500);
            r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_state"), 0);
            r.closeKey();
        }
        openTurnover([&](Tfrm_ReportTurnoverBalanceSheet* w) {
            QCOMPARE(w->size(), QSize(900, 500));
            // The window closes maximised once this returns. It must then save state 2 but the
            // normal width of 900, or the next normal opening would be as large as the screen.
            w->setWindowState(Qt::WindowMaximized);
        });
        reg::Registry r;
        QVERIFY(r.openKey(Tfrm_ReportTurnoverBalanceSheet::FormsKey, false));
        QCOMPARE(r.readInteger(QStringLiteral("ReportTurnoverBalanceSheet_state")), 2);
        QCOMPARE(r.readInteger(QStringLiteral("ReportTurnoverBalanceSheet_width")), 900);
        // With the state missing, the window has to open in its normal state. The width is changed
        // to 800 to show that the remaining values are still read.
        r.deleteValue(QStringLiteral("ReportTurnoverBalanceSheet_state"));
        r.writeInteger(QStringLiteral("ReportTurnoverBalanceSheet_width"), 800);
        r.closeKey();
        openTurnover([&](Tfrm_ReportTurnoverBalanceSheet* w) {
            QCOMPARE(w->width(), 800);
            QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        });
    }
};

// Creates the QApplication that the windows need and runs the private slots. The class is declared
// in a .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestStockActivityReports)
#include "tst_stockactivityreports.moc"
