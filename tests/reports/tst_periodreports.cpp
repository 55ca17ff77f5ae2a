// The period reports of deals, documents, payments, the counterparty pivot and the
// birthdays, each opened by its real command of the main window over a real database:
// the rows each user may read (own, department and every counterparty), the deals'
// overlap and colours, the documents' two tabs, base document and goods export, the
// payments' day, filters, tint and account balances, the pivot's rows, user and marks,
// and the birthdays of a month.
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ReportHooks.h"
#include "TPeriodReportFrame.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_PrintUtils.h"
#include "Tfrm_ReportDeal.h"
#include "Tfrm_ReportDocument.h"
#include "Tfrm_ReportFullClients.h"
#include "Tfrm_ReportHapyDay.h"
#include "Tfrm_ReportPlati.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "ui_Tfrm_ReportDeal.h"
#include "ui_Tfrm_ReportDocument.h"
#include "ui_Tfrm_ReportFullClients.h"
#include "ui_Tfrm_ReportHapyDay.h"
#include "ui_Tfrm_ReportPlati.h"
#include "views/ChartGrid.h"
#include "views/TileControl.h"
#include "WindowHooks.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The user is created and the main window logged in with this one constant; the two must agree.
const QString Password = QStringLiteral("Secret-77");
// the period of the fixture's deals, documents and payments
const QDate D1(2025, 3, 10);
// The finish day counts up to its end. Payment 2 at 23:30 on 12 March belongs to the period, while
// payment 4 at 00:00 on 13 March does not.
const QDate D2(2025, 3, 12);

// The keys come back distinct and sorted, so results can be compared although joins repeat a key
// and queries differ in their order: rows with 302, 301, 301 give {301, 302}. A NULL key converts
// to 0 and would show up as an extra 0 in the comparison. Where the number of rows matters, pivot
// counts them itself.
QList<int> keysOf(ado::DataSet* data, const QString& key)
{
    QList<int> out;
    const int k = data->fieldIndex(key);
    data->forEachRow([&](int row) {
        const int id = data->value(row, k).toInt();
        if (!out.contains(id))
            out << id;
    });
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// One database and one main window serve all the tests, and the fixture's rows are written once.
// Tests switch the current user and rights in memory, which init puts back before each of them. A
// test that changes stored data has to undo it, as dealFailures does with the module's query.
class TestPeriodReports : public QObject {
    Q_OBJECT

    TMessageScript script;
    ado::ConnectionSettings db;
    Tfrm_MainWindow* mw = nullptr;
    // Holds the goods files exported by documents; the folder and its content are removed with the
    // test object.
    QTemporaryDir dir;
    // A copy of the rights as they stood right after the log-in. init starts from it, so a test
    // that withdraws a right does not affect the next one.
    TGeneralRights generalRights;

    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }

    // the user of the test, as the log-in leaves him
    void beUser(int user, int group)
    {
        // The two ids and the read filters must change together: listKeys takes its condition from
        // the loaded filters, so changing the ids alone would leave the previous user's rows
        // readable. The flags in GeneralRights are not touched here.
        frm_ConectWindow->CurrentUserId = user;
        frm_ConectWindow->CurrentGroupId = group;
        DataModule1->LoadReadFilters(user, group);
    }

    // runs `action` on the report window of class `name` while the command's modal show lasts
    template <class W>
    void whileOpen(const QString& name, const std::function<void()>& command, const std::function<void(W*)>& action)
    {
        // The handler is registered before the command runs, because the command shows the window
        // modally and comes back only after it has closed. The flag reached proves that the action
        // ran, and done that the helper finished.
        bool done = false;
        bool reached = false;
        testenv::whenModalShows([name](QWidget* w) { return w->objectName() == name; },
                                [&](QWidget* w) {
                                    reached = true;
                                    action(qobject_cast<W*>(w));
                                    // The window is closed here so that the command can return. A
                                    // failed check inside action returns from action alone, so
                                    // this line is reached in that case too.
                                    w->close();
                                },
                                done);
        command();
        // A command that says something instead of opening its window would leave done false. The
        // texts said so far are printed to show the reason.
        QTRY_VERIFY2(done, qPrintable(script.texts().join(QLatin1Char('|'))));
        QVERIFY(reached);
    }

    // the keys the module's own list holds for the user over the same period
    QList<int> listKeys(int module, const QString& condition, const QString& key, bool period = true)
    {
        // The query of the module's own list is put together from its main text, the current
        // user's read filter and the caller's condition. A test can then demand that a report
        // shows the same keys as the list. The text must be complete before the parameters are
        // set, since DAT1 and DAT2 stand in the condition; with period false it has neither.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(mw->LoadModuleMainSql(module, nullptr));
        q.SQL() << DataModule1->ReadFilterOf(module) << condition;
        if (period) {
            q.paramByName(QStringLiteral("DAT1")).setValue(QDateTime(D1, QTime(0, 0)));
            // The finish is the last second of the day, not its midnight, otherwise document 3 of
            // 12 March 23:59 would be lost.
            q.paramByName(QStringLiteral("DAT2")).setValue(QDateTime(D2, QTime(23, 59, 59)));
        }
        q.open();
        return keysOf(&q, key);
    }

    // Sets the fixture's period and searches. The search is a real click, so the window's own
    // handling of the dates takes part in the test.
    static void period(QDateEdit* start, QDateEdit* finish, QAbstractButton* search)
    {
        start->setDate(D1);
        finish->setDate(D2);
        search->click();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Each test closes its report windows; this keeps the application from quitting when no
        // visible window is left.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // The fresh database may already hold departments with these ids; in that case the
        // existing rows stay as they are.
        exec("INSERT INTO GROUPS_COMPANY (id_group_company, DISCRIPT_GROUP_COMPANY) VALUES (1, 'Продажи'), "
             "(2, 'Снабжение') ON CONFLICT DO NOTHING");
        // 11 reads his own counterparties' rows (group 8); 12 those of department 1 and
        // edits his own counterparties (group 9); 13 is disabled
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, ENABLED, ID_GROUP, ID_GROUP_COMPANY) VALUES "
             "(11, 'Свой', 'True', 8, 1), (12, 'Отдельский', 'True', 9, 1), (13, 'Уволенный', 'False', 8, 1)");
        // These are the modules whose lists the tests compare with: listKeys is called with 20 for
        // deals, 4 for documents, 5 for payments and 1 for counterparties. Group 8 is limited to
        // its own rows and group 9 to its departments, while both may edit only their own.
        for (int m : {1, 4, 5, 20}) {
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ONLY_USER_READ, "
                                "ONLY_USER_EDIT) VALUES (8, %1, 'True', 'True')").arg(m));
            exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, GROUPS_READ, "
                                "ONLY_USER_EDIT) VALUES (9, %1, 'True', 'True')").arg(m));
        }
        // Group 9 reads by department, and this row names department 1 as the one it may read.
        // Without it the "department" case would have nothing to select by.
        exec("INSERT INTO GROUPS_COMPANY_ADMIN_USER (ID_GROUP, id_group_company) VALUES (9, 1)");
        exec("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP, REPORT_ALL, REPORT_SAVE) VALUES (8, 'True', 'False'), "
             "(9, 'True', 'True')");
        // counterparties: 301 of user 11, 302 of user 12 (both department 1), 303 of
        // department 2, 304 in the recycle bin, 305 and 306 private persons
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, id_group_company, PUBLIC_COMPANY, TRASH, "
             "YUR_FIZ, DR_COMPANY, CITY) VALUES "
             "(301, 'Своя', 11, 1, 'False', 0, 1, NULL, 'Тверь'), "
             "(302, 'Отдела', 12, 1, 'False', 0, 1, NULL, 'Тверь'), "
             "(303, 'Чужая', 12, 2, 'False', 0, 1, NULL, 'Омск'), "
             "(304, 'Удалённая', 11, 1, 'False', 1, 1, NULL, NULL), "
             "(305, 'Иванов Иван', 11, 1, 'False', 0, 2, '1992-02-29', NULL), "
             "(306, 'Петров Пётр', 11, 1, 'False', 0, 2, '1899-12-30', NULL)");
        // deals around 10 to 12 March 2025
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, DATE_START, DATE_FINISH, SUMMA) "
             "VALUES "
             "(1, 301, 11, 1, '2025-03-01', '2025-03-20', 100), "      // over the whole period
             "(2, 302, 12, 2, '2025-03-11 10:00', NULL, 200), "        // no finish, starts inside
             "(3, 303, 12, 3, '2025-03-05', NULL, 300), "              // no finish, starts before
             "(4, 303, 12, 4, '2025-03-12 23:00', '2025-03-30', 400), "// starts on the last evening
             "(5, 304, 11, 1, '2025-03-11', '2025-03-11', 500), "      // counterparty in the bin
             "(6, 301, 11, 1, '2025-03-13', '2025-03-14', 600), "      // after the period
             "(7, 301, 11, NULL, '2025-03-09', '2025-03-10', 700)");   // ends on the first day
        // documents, a base document, goods lines
        exec("INSERT INTO TIP_DOCUMENTS (ID_TIP_DOCUMENT, TIP_DOCUMENT) VALUES (901, 'Счёт'), (902, 'Договор')");
        // Document 2 is based on document 1, which has no base itself; the double click in
        // documents() needs that empty field. Document 3 stands at the very end of the period,
        // document 4 on the day after, and document 5 belongs to a counterparty in the bin.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_TIP_DOC, NUMBER_DOC, DATA_DOC, SUMMA, ID_DOC_OSNOV) "
             "VALUES (1, 301, 902, '1', '2025-03-10 10:00', 1000, NULL), (2, 302, 901, '2', '2025-03-11', 2000, 1), "
             "(3, 303, 901, '3', '2025-03-12 23:59', 3000, NULL), (4, 301, 901, '4', '2025-03-13', 4000, NULL), "
             "(5, 304, 901, '5', '2025-03-11', 5000, NULL)");
        // Document 1 has two lines, documents 2, 3 and 4 one each. The counts of visible lines and
        // the contents of the exported files in documents() follow from this.
        exec("INSERT INTO LIST_TOVAR_DOC (ID_TOVAR_DOC, ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA) VALUES "
             "(1, 1, 'Стол', 1, 600, 600), (2, 1, 'Стул', 4, 100, 400), (3, 2, 'Шкаф', 1, 2000, 2000), "
             "(4, 3, 'Полка', 3, 1000, 3000), (5, 4, 'Лампа', 1, 4000, 4000)");
        exec("INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) VALUES (1, 'Оплачено'), "
             "(2, 'К оплате') ON CONFLICT DO NOTHING");
        // accounts, the second with an apostrophe; payments of the period
        exec("INSERT INTO LIST_SPR_SCHETS_MONY (ID_LIST_SPR_LIST_SCHETS_MONY, RAZDEL, NAME_SCHET, SALDO_RUR, SALDO_CUR, "
             "SALDO_DATE) VALUES (1, -1, 'Касса', 0, 0, NULL), (2, -1, 'Счёт ''Альфа''', 0, 0, NULL), "
             "(3, -1, 'Расчётный', 1000, 10, '2025-03-01')");
        // Payments 1 to 6 test the period, the bin and the filters. Payments 7 to 11 all go to
        // account 3 and lie outside 10 to 12 March, so they feed the balance without entering the
        // lists of the period.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, ID_NAPR, ID_SUB_PRIZNAK_MANY, "
             "ID_LIST_SPR_LIST_SCHETS_MONY, SUM_RUB, SUM_VALUTA, DATE_MANY, TRASH) VALUES "
             "(1, 301, 11, 1, 1, 1, 100, 100, '2025-03-10 09:00', 0), "
             "(2, 302, 12, 2, 1, 2, 50, 50, '2025-03-12 23:30', 0), "        // 23:30 of the finish day
             "(3, 303, 12, 1, 2, 1, 70, 70, '2025-03-11 12:00', NULL), "
             "(4, 301, 11, 1, 1, 1, 40, 40, '2025-03-13 00:00', 0), "        // the next day
             "(5, 304, 11, 1, 1, 1, 30, 30, '2025-03-11 12:00', 0), "        // counterparty in the bin
             "(6, 301, 11, 1, 1, 1, 20, 20, '2025-03-11 12:00', 1), "        // payment in the bin
             // the balances of account 3: opening 1,000.00 on 1 March
             "(7, 301, 11, 1, 1, 3, 250.50, 2.5, '2025-03-05 10:00', 0), "
             "(8, 301, 11, 2, 1, 3, 100.00, 1, '2025-03-06 10:00', 0), "
             "(9, 301, 11, 1, 2, 3, 999, 9, '2025-03-07 10:00', 0), "         // not paid
             "(10, 301, 11, 1, 1, 3, 500, 5, '2025-03-20 10:00', 0), "        // after the date
             "(11, 301, 11, 1, 1, 3, 77, 7, '2025-02-28 10:00', 0)");         // before the opening
        // contact persons: two of 301 with two phones and two e-mails each
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, DATA_HAPY, TRASH) VALUES "
             "(1, 301, 'Анна', '1992-02-29', 0), (2, 301, 'Борис', '1899-12-30', 0), (3, 301, 'Вера', NULL, NULL), "
             "(4, 301, 'Удалённый', '1990-02-10', 1), (5, 303, 'Чужой', '1985-02-15', 0), "
             "(6, 302, 'Галина', '1980-03-01', 0)");
        // Анна and Борис have two phones and two e-mails each, so a query joining persons with
        // both gives four rows for each. Вера has neither.
        exec("INSERT INTO LIST_TELEPHONES (ID_COMPANY, ID_CONTACT_MAN, TELEPHONE) VALUES "
             "(301, 1, '101'), (301, 1, '102'), (301, 2, '201'), (301, 2, '202')");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_COMPANY, ID_CONTACT_MAN, EMAIL) VALUES "
             "(301, 1, 'a1@x'), (301, 1, 'a2@x'), (301, 2, 'b1@x'), (301, 2, 'b2@x')");
        // Counterparty 301 gets two addresses and 302 none, so that the address page of the pivot
        // is checked for both cases.
        exec("INSERT INTO LIST_ADD_ADDRESS_COMPANY (ID_COMPANY, ADD_ADDRESS_COMPANY) VALUES "
             "(301, 'Тверь, Советская 1'), (301, 'Тверь, склад')");
        QVERIFY(testmain::createConnectionKey());
        mw = testmain::newLoggedInWindows<Tfrm_MainWindow>(db, QStringLiteral("admin"), Password);
        // Taken after the log-in, when the rights have been loaded, and before any test changes
        // them.
        generalRights = DataModule1->GeneralRights;
        mw->resize(1280, 860);
        mw->TopMenuReportsClick();
        // Grabbing the window, whose picture is thrown away, makes the hidden widget carry out its
        // layout. openers() compares window positions with ReportArea, which needs the real
        // geometry of the resized window.
        mw->grab();
        reports::InstallReportWindows();
        // A global object created for the whole run; cleanupTestCase deletes it before the main
        // window.
        frm_PrintUtils = new Tfrm_PrintUtils(nullptr);
    }

    void cleanupTestCase()
    {
        delete frm_PrintUtils;
        testwin::reset();
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }

    void init()
    {
        testcore::beginScriptedTest(script);
        // The saved rights come back first, then saving and the reports over all rows are switched
        // on, so each test starts with both allowed. A test about a missing right turns it off
        // after this.
        DataModule1->GeneralRights = generalRights;
        DataModule1->GeneralRights.ReportSave = true;
        DataModule1->GeneralRights.ReportAll = true;
        // Manager 10 in group 7 is the user for whom readFilters expects the rows of every
        // counterparty not in the bin; tests about narrower rights call beUser again.
        beUser(10, 7);
    }

    // --- the rows each user may read ---

    void readFilters_data()
    {
        // Each row names a user with his group and then the exact keys he must see in the five
        // reports.
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<int>>("deals");
        QTest::addColumn<QList<int>>("documents");
        QTest::addColumn<QList<int>>("payments");
        QTest::addColumn<QList<int>>("companies");
        QTest::addColumn<QList<int>>("birthdays");
        // deals: 1 spans the period, 2 starts inside with no finish, 4 starts on the last
        // evening, 7 ends on the first day; not 3 (no finish, starts before), 5 (counterparty
        // in the bin), 6 (after). Payments: 2 at 23:30 of the finish day; not 4 (next day),
        // 5 (counterparty in the bin), 6 (in the bin)
        QTest::newRow("own counterparties") << 11 << 8 << QList<int>{1, 7} << QList<int>{1} << QList<int>{1}
                                            << QList<int>{301, 305, 306} << QList<int>{1};
        // Department 1 holds 301, 302, 305 and 306. Counterparty 303 is missing although user 12
        // is its manager, because it belongs to department 2: the filter goes by department, not
        // by manager. Of the contact persons only 1 remains, since person 6 of 302 was born in
        // March.
        QTest::newRow("department") << 12 << 9 << QList<int>{1, 2, 7} << QList<int>{1, 2} << QList<int>{1, 2}
                                    << QList<int>{301, 302, 305, 306} << QList<int>{1};
        // The administrator also gets 303 of the other department and with it deal 4, document 3,
        // payment 3 and person 5. Counterparty 304 stays out even for him, because it is in the
        // bin.
        QTest::newRow("every counterparty") << 10 << 7 << QList<int>{1, 2, 4, 7} << QList<int>{1, 2, 3}
                                            << QList<int>{1, 2, 3} << QList<int>{301, 302, 303, 305, 306}
                                            << QList<int>{1, 5};
    }
    void readFilters()
    {
        QFETCH(int, user);
        QFETCH(int, group);
        QFETCH(QList<int>, deals);
        QFETCH(QList<int>, documents);
        QFETCH(QList<int>, payments);
        QFETCH(QList<int>, companies);
        QFETCH(QList<int>, birthdays);
        // The user is switched before the first window opens, so all five reports and the lists
        // beside them work with the same filter.
        beUser(user, group);
        whileOpen<Tfrm_ReportDeal>(QStringLiteral("Tfrm_ReportDeal"), [this] { mw->TileControlReportsItemDealClick(); },
                                   [&](Tfrm_ReportDeal* w) {
            period(w->ui->DateEditPeriodStart, w->ui->DateEditPeriodFinish, w->ui->ButtonSearch);
            QCOMPARE(keysOf(w->ADOQuery_Deal, QStringLiteral("ID_DEAL")), deals);
            // The same expected keys are demanded from the report and from the module's list, so
            // the two cannot drift apart without one of the checks failing.
            QCOMPARE(listKeys(20, mw->ReportSqlText(TMainWindowLink::TReportSql::DealPeriod), QStringLiteral("ID_DEAL")),
                     deals);
        });
        whileOpen<Tfrm_ReportDocument>(QStringLiteral("Tfrm_ReportDocument"), [this] { mw->Label30Click(); },
                                       [&](Tfrm_ReportDocument* w) {
            period(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QCOMPARE(keysOf(w->ADOQueryAllDocs, QStringLiteral("ID_DOC")), documents);
            QCOMPARE(listKeys(4, QStringLiteral(" AND LIST_DOCUMENTS.DATA_DOC between :DAT1 and :DAT2 "),
                              QStringLiteral("ID_DOC")),
                     documents);
            // the goods lines are those of the listed documents
            QCOMPARE(keysOf(w->ADOQuery_tovar, QStringLiteral("ID_DOC")), documents);
        });
        whileOpen<Tfrm_ReportPlati>(QStringLiteral("Tfrm_ReportPlati"), [this] { mw->cxButton1Click(); },
                                    [&](Tfrm_ReportPlati* w) {
            // The window starts with the status "Оплачено", which would hide payment 3 with its
            // status "К оплате". The test is about reading rights, so the status filter is taken
            // away first.
            w->ui->ComboBox_SUB_PRIZNAK_MANY->setCurrentText(QStringLiteral("ВСЕ"));
            period(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_MANY")), payments);
            QCOMPARE(listKeys(5, QStringLiteral(" AND LIST_MANYS.DATE_MANY between :DAT1 and :DAT2 "),
                              QStringLiteral("ID_MANY")),
                     payments);
        });
        whileOpen<Tfrm_ReportFullClients>(QStringLiteral("Tfrm_ReportFullClients"), [this] { mw->suiURLLabel12Click(); },
                                          [&](Tfrm_ReportFullClients* w) {
            w->ui->ButtonSearch->click();
            // The list of counterparties has no period, so the parameters are left out.
            const QList<int> list = listKeys(1, QString(), QStringLiteral("ID_COMPANY"), false);
            QCOMPARE(list, companies);
            // The pages with contacts and addresses must keep the counterparties that have none:
            // 305 and 306 have no contact person and no address, yet they are expected in all
            // three queries.
            for (ado::Query* q : {w->ADOQuery1, w->ADOQuery2, w->ADOQuery_ALL_ADDRESSES})
                QCOMPARE(keysOf(q, QStringLiteral("ID_COMPANY")), companies);
        });
        whileOpen<QDialog>(QStringLiteral("Tfrm_ReportHapyDay"), [this] { mw->Label35Click(); }, [&](QDialog* d) {
            auto* w = static_cast<Tfrm_ReportHapyDay*>(d);
            // The months count from 0, so index 1 is February.
            w->ui->ComboBox_Month->setCurrentIndex(1);
            w->ui->ButtonSearch->click();
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_CONTACT_MAN")), birthdays);
        });
    }

    // each window opened by its tile: laid over the report area, its global pointer
    // naming it while it shows, its exports by the group's right to save reports
    void openers_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("exports");
        QTest::addColumn<bool>("save");
        // Each entry holds the tile's object name, the window's name, its title and the commands
        // that depend on the right to save reports.
        const std::tuple<const char*, const char*, const char*, QStringList> windows[] = {
            {"TileControlReportsItemDeal", "Tfrm_ReportDeal", "Отчет [Сделки]", {"dxBarButtonExportToExcel"}},
            {"dxTileControl1Item4", "Tfrm_ReportDocument", "Отчет [Документооборот]",
             {"ToolButton37", "dxBarButtonExportGoods"}},
            {"dxTileControl1Item3", "Tfrm_ReportPlati", "Отчет [Финансовые движения]",
             {"ToolButton37", "dxBarSubItem5", "dxBarButton22"}},
            {"dxTileControl1Item11", "Tfrm_ReportFullClients", "Отчет [Сводная таблица контрагентов]", {"ToolButton37"}},
            {"dxTileControl1Item9", "Tfrm_ReportHapyDay", "Отчет [Дни рождения]", {"ToolButton37", "dxBarButton3"}}};
        // Every window is tested with the right and without it, which makes ten rows from the five
        // entries. The row name joins the window with the case so that a failure names both.
        for (const auto& [tile, window, title, exports] : windows)
            for (bool save : {true, false})
                QTest::addRow("%s %s", window, save ? "may save" : "no saving")
                    << QString::fromLatin1(tile) << QString::fromLatin1(window) << QString::fromUtf8(title) << exports
                    << save;
    }
    void openers()
    {
        QFETCH(QString, tile);
        QFETCH(QString, window);
        QFETCH(QString, title);
        QFETCH(QStringList, exports);
        QFETCH(bool, save);
        // The right is set before the tile is clicked, because the exports are checked as soon as
        // the window shows.
        DataModule1->GeneralRights.ReportSave = save;
        // A QPointer becomes null when its window is deleted, which lets the end of the test check
        // the deletion without touching a dead object.
        QPointer<QDialog> shown;
        whileOpen<QDialog>(window, [&] { mw->findChild<views::TileItem*>(tile)->click(); }, [&](QDialog* w) {
            shown = w;
            QCOMPARE(w->windowTitle(), title);
            QVERIFY(w->width() <= 1366 && w->height() <= 768);
            // laid at the report area's corner (a window wider than the area keeps its
            // least width)
            const QRect area = mw->ReportArea(window == QLatin1String("Tfrm_ReportDocument") ? 20 : 0);
            // The top edge must match exactly, while the left one may differ by up to two pixels.
            QCOMPARE(w->geometry().top(), area.top());
            QVERIFY(qAbs(w->geometry().left() - area.left()) <= 2);
            if (window != QLatin1String("Tfrm_ReportDocument") && window != QLatin1String("Tfrm_ReportHapyDay"))
                QCOMPARE(WindowGlobal(window), w);
            for (const QString& command : exports) {
                QObject* c = FindComponent(w, command);
                // A misspelt or missing command would otherwise be a null pointer on the next
                // line; the message gives its name.
                QVERIFY2(c, qPrintable(command));
                // The commands are partly actions and partly widgets. Both have isEnabled, but not
                // from a common base that offers it, so the type is found out first.
                const bool enabled = qobject_cast<QAction*>(c) ? qobject_cast<QAction*>(c)->isEnabled()
                                                               : qobject_cast<QWidget*>(c)->isEnabled();
                QCOMPARE(enabled, save);
            }
        });
        // The deletion may need the event loop, so the check waits for it instead of expecting the
        // pointer to be null at once.
        QTRY_VERIFY(!shown);   // deleted after its show
        QVERIFY(script.texts().isEmpty());
    }

    void moneyText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // The values are built from decimal text, so no binary rounding enters. The result has two
        // decimals and a comma between thousands: 1234567.891 becomes "1,234,567.89", and the sign
        // of -0.25 is kept.
        QTest::newRow("thousands") << QVariant(ado::Decimal::fromString(QStringLiteral("1234567.891"))->toVariant())
                                   << QStringLiteral("1,234,567.89");
        QTest::newRow("negative") << QVariant(ado::Decimal::fromString(QStringLiteral("-1000.5"))->toVariant())
                                  << QStringLiteral("-1,000.50");
        QTest::newRow("below one") << QVariant(ado::Decimal::fromString(QStringLiteral("-0.25"))->toVariant())
                                   << QStringLiteral("-0.25");
        // A missing value gives an empty text and not "0.00", so a blank sum can be told from a
        // zero one.
        QTest::newRow("null") << QVariant() << QString();
    }
    void moneyText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(reports::MoneyText(value), text);
    }

    // --- deals ---

    void dealColours_data()
    {
        QTest::addColumn<int>("deal");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        const QColor white(255, 255, 255);
        // Deals 1 to 4 carry the statuses 1 to 4 in the fixture, so the deal number picks the
        // status. QColor() is an invalid colour and means that the handler leaves the grid's own
        // colour.
        QTest::newRow("open") << 1 << false << QColor(81, 114, 174) << white;
        QTest::newRow("paid") << 2 << false << QColor(0, 107, 0) << white;
        QTest::newRow("denial") << 3 << false << QColor(179, 33, 16) << white;
        // A status without a colour of its own still gets white text but no background. That
        // differs from the next row, where no status at all leaves both colours alone.
        QTest::newRow("another status") << 4 << false << QColor() << white;
        QTest::newRow("no status") << 7 << false << QColor() << QColor();
        // The focused cell keeps the grid's colours even for a status that has its own.
        QTest::newRow("focused") << 1 << true << QColor() << QColor();
    }
    void dealColours()
    {
        QFETCH(int, deal);
        QFETCH(bool, focused);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        whileOpen<Tfrm_ReportDeal>(QStringLiteral("Tfrm_ReportDeal"), [this] { mw->TileControlReportsItemDealClick(); },
                                   [&](Tfrm_ReportDeal* w) {
            // Deal 3 starts on 5 March without a finish and would fall outside the fixture's three
            // days, so the whole month is searched to have all the deals of the table listed.
            w->ui->DateEditPeriodStart->setDate(QDate(2025, 3, 1));
            w->ui->DateEditPeriodFinish->setDate(QDate(2025, 3, 31));
            w->ui->ButtonSearch->click();
            grid::TableView* v = w->DBGridDealDBBandedTableView;
            QVERIFY(w->ADOQuery_Deal->locate(QStringLiteral("ID_DEAL"), deal));
            grid::TableView::CellDraw cell;
            cell.record = w->ADOQuery_Deal->recNo();
            cell.column = v->columnByName(QStringLiteral("DBGridDealID_STATUS_DEAL"));
            cell.focused = focused;
            // The handler is called directly on a cell description, so the result does not depend
            // on what is painted or scrolled into view.
            v->OnCustomDrawCell(v, cell);
            QCOMPARE(cell.background, background);
            QCOMPARE(cell.text, text);
            // another column keeps the grid's colours
            grid::TableView::CellDraw other;
            other.record = cell.record;
            other.column = v->columnByName(QStringLiteral("DBGridDealSUMMA"));
            v->OnCustomDrawCell(v, other);
            QVERIFY(!other.background.isValid());
            // The pictures and the check of the chart's levels do not depend on the deal, so they
            // are done in a single row of the table.
            if (deal == 1 && !focused) {
                testenv::grabTo(w, QStringLiteral("report_deal_table.png"));
                w->ui->cxPageControl->setCurrentIndex(1);
                testenv::grabTo(w, QStringLiteral("report_deal_chart.png"));
                QCOMPARE(w->ui->TreeViewLevels->topLevelItemCount(), 12);
            }
        });
    }

    // an empty period and a list text the server refuses
    void dealFailures()
    {
        whileOpen<Tfrm_ReportDeal>(QStringLiteral("Tfrm_ReportDeal"), [this] { mw->TileControlReportsItemDealClick(); },
                                   [&](Tfrm_ReportDeal* w) {
            // a start after the finish is said and becomes the finish
            w->ui->DateEditPeriodStart->setDate(D2);
            // The start of 12 March is after the finish of 10 March. The start is moved to the
            // finish, which leaves the single day of 10 March: deal 1 runs over it and deal 7 ends
            // on it, while deal 2 starts a day later.
            w->ui->DateEditPeriodFinish->setDate(D1);
            w->ui->ButtonSearch->click();
            QCOMPARE(script.texts(TMessageScript::Plain),
                     QStringList{QStringLiteral("Начальная дата не должна быть больше конечной!")});
            QCOMPARE(w->ui->DateEditPeriodStart->date(), D1);
            QCOMPARE(keysOf(w->ADOQuery_Deal, QStringLiteral("ID_DEAL")), (QList<int>{1, 7}));
            // a day without deals
            w->ui->DateEditPeriodStart->setDate(QDate(2024, 1, 1));
            w->ui->DateEditPeriodFinish->setDate(QDate(2024, 1, 1));
            w->ui->ButtonSearch->click();
            // An empty result and a refused query must be told apart: here the query is open
            // without rows, while after the broken text below it is not open at all.
            QVERIFY(w->ADOQuery_Deal->active());
            QVERIFY(w->ADOQuery_Deal->isEmpty());
            QCOMPARE(w->DBGridDealDBBandedTableView->emptyText(), QStringLiteral("<Данные отсутствуют>"));
            testenv::grabTo(w, QStringLiteral("report_deal_empty.png"));
            // The working text is kept before it is overwritten, because the deal list and the
            // report read it from this table in other tests as well.
            const QString stored =
                testmain::scalarOf(db, "SELECT MAIN_SQL FROM SETTING_MODULE_SQL WHERE ID_MODULE = 20").toString();
            exec("UPDATE SETTING_MODULE_SQL SET MAIN_SQL = 'SELECT LIST_DEAL.* FROM LIST_DEAL_MISSING LIST_DEAL' "
                 "WHERE ID_MODULE = 20");
            // The message about the dates is still in the script; without clearing it the count of
            // one message below would fail if the messages were of the same kind.
            script.said.clear();
            // The window is already open when the text changes, and the search still fails: the
            // module's text is read at the search and not only when the window opens.
            period(w->ui->DateEditPeriodStart, w->ui->DateEditPeriodFinish, w->ui->ButtonSearch);
            // The text is restored before any check, because a failed check leaves the lambda and
            // would leave the broken query to the following tests. Dollar quoting takes the stored
            // text as it is, so its own quotes need no doubling.
            exec(QStringLiteral("UPDATE SETTING_MODULE_SQL SET MAIN_SQL = $stored$%1$stored$ WHERE ID_MODULE = 20")
                     .arg(stored));
            QVERIFY(!w->ADOQuery_Deal->active());
            // The server's refusal must reach the user as one message with this beginning. The
            // rest is the server's own wording and is not compared.
            const QStringList said = script.texts(TMessageScript::Info);
            QCOMPARE(said.size(), 1);
            QVERIFY2(said[0].startsWith(QStringLiteral("Ошибка в тексте запроса SQL: ")), qPrintable(said[0]));
        });
    }

    // --- documents ---

    void documents()
    {
        whileOpen<Tfrm_ReportDocument>(QStringLiteral("Tfrm_ReportDocument"), [this] { mw->Label30Click(); },
                                       [&](Tfrm_ReportDocument* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет [Документооборот]"));
            period(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            QVERIFY(!w->ADOQueryAnalyseSales->active());   // opened when its tab shows
            w->ui->cxPageControl2->setCurrentIndex(1);
            QVERIFY(w->ADOQueryAnalyseSales->active());
            // The page of sales repeats documents by its rows, so the distinct keys are compared:
            // both pages must speak of the same documents.
            QCOMPARE(keysOf(w->ADOQueryAnalyseSales, QStringLiteral("ID_DOC")),
                     keysOf(w->ADOQueryAllDocs, QStringLiteral("ID_DOC")));
            testenv::grabTo(w, QStringLiteral("report_documents_sales.png"));
            // the base document: none for document 1
            w->ui->cxPageControl2->setCurrentIndex(0);
            // The double click works on the current record, so document 1, whose base is NULL, is
            // made current first.
            QVERIFY(w->ADOQueryAllDocs->locate(QStringLiteral("ID_DOC"), 1));
            grid::TableView* v = w->GridDBBandedTableView_DOCS;
            w->GridDBBandedTableView_DOCSCellDblClick(
                v, v->columnByName(QStringLiteral("GridDBBandedTableView_DOCSTIP_DOCUMENT_NA_OSNOV")));
            QCOMPARE(script.texts(TMessageScript::Plain),
                     QStringList{QStringLiteral("Графа [Документ на основании] не заполнена.")});
            // the export's question on the other tab, answered "no": nothing asked further
            w->ui->cxPageControl2->setCurrentIndex(1);
            script.answers = {false};
            w->ui->dxBarButtonExportGoods->trigger();
            // After a "no" the tab must stay where it was and no folder may be asked for; the
            // script holds no folder at this point.
            QCOMPARE(script.texts(TMessageScript::Question),
                     QStringList{QStringLiteral("Для экспорта товаров необходимо чтобы активнвной была закладка "
                                                "\"Все документы\". Активировать закладку ?")});
            QCOMPARE(w->ui->cxPageControl2->currentIndex(), 1);
            // two of three documents expanded; "yes" shows the tab, the folder is chosen
            w->SetExpanded(3, true);
            // Document 3 was expanded first and document 1 second, against their order in the
            // list. The goods then show three lines, two of document 1 and one of document 3.
            w->SetExpanded(1, true);
            QCOMPARE(w->GridDBTableView_tovar->rowCount(), 3);
            testenv::grabTo(w, QStringLiteral("report_documents_all.png"));
            const QString folder = dir.filePath(QStringLiteral("goods"));
            // The folder has to exist, since the scripted choice only returns its path in place of
            // the user's selection.
            QDir().mkpath(folder);
            script.answers = {true};
            script.files = {folder};
            w->ui->dxBarButtonExportGoods->trigger();
            QCOMPARE(w->ui->cxPageControl2->currentIndex(), 0);
            // One file is written for each expanded document and numbered in turn. Document 2 is
            // not expanded, so it has no file.
            QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
            QCOMPARE(files, QStringList({QStringLiteral("View1.xlsx"), QStringLiteral("View2.xlsx")}));
            // in the list's order: document 1 first
            auto goodsOf = [&](const QString& file) {
                xlsx::WorkbookReader reader(QDir(folder).filePath(file));
                const xlsx::SheetData sheet = reader.readSheet(0);
                QStringList names;
                // Row 0 holds the captions, so the names start at row 1; the first column is the
                // goods name.
                for (int r = 1; r < sheet.rowCount(); ++r)
                    names << sheet.value(r, 0).toString();
                return names;
            };
            // View1 belongs to document 1 although it was expanded last, so the numbering follows
            // the list and not the order of the clicks.
            QCOMPARE(goodsOf(QStringLiteral("View1.xlsx")), QStringList({QStringLiteral("Стол"), QStringLiteral("Стул")}));
            QCOMPARE(goodsOf(QStringLiteral("View2.xlsx")), QStringList{QStringLiteral("Полка")});
            // the goods view shows the expanded documents again
            QCOMPARE(w->GridDBTableView_tovar->rowCount(), 3);
            w->ui->cxPageControl1->setCurrentIndex(1);
            QCOMPARE(w->ui->tv_levels->topLevelItemCount(), 5);
            testenv::grabTo(w, QStringLiteral("report_documents_chart.png"));
        });
    }

    // the group without the right to save reports has neither export
    void documentExportsFollowTheRight()
    {
        // Withdrawn for this test alone; init gives the right back before the next one. It is set
        // before the window opens, as in openers().
        DataModule1->GeneralRights.ReportSave = false;
        whileOpen<Tfrm_ReportDocument>(QStringLiteral("Tfrm_ReportDocument"), [this] { mw->Label30Click(); },
                                       [&](Tfrm_ReportDocument* w) {
            QVERIFY(!w->ui->ToolButton37->isEnabled());
            QVERIFY(!w->ui->dxBarButtonExportGoods->isEnabled());
        });
    }

    // --- payments ---

    void paymentFilters_data()
    {
        QTest::addColumn<int>("direction");   // 1 all, 2 income, 3 expense
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("account");     // chosen through the picker's query: 0 none
        QTest::addColumn<QList<int>>("payments");
        // Payment 3 is "К оплате" and therefore missing from the default view, while the next row
        // with all statuses brings it in.
        QTest::newRow("the first status, as at the start") << 1 << "Оплачено" << 0 << QList<int>{1, 2};
        QTest::newRow("ВСЕ") << 1 << "ВСЕ" << 0 << QList<int>{1, 2, 3};
        QTest::newRow("income") << 2 << "ВСЕ" << 0 << QList<int>{1, 3};
        QTest::newRow("expense") << 3 << "ВСЕ" << 0 << QList<int>{2};
        // No payment carries this status and the fixture does not define it. The report must come
        // back empty rather than ignore a text it does not know.
        QTest::newRow("a status nobody carries") << 1 << "Отменено" << 0 << QList<int>{};
        // The name of account 2 contains apostrophes, which would break a query text that took the
        // name in unescaped. The expected single row is payment 2.
        QTest::newRow("an account with an apostrophe") << 1 << "ВСЕ" << 2 << QList<int>{2};
        // Both filters apply together: account 1 has payments 1 and 3 in the period, and the
        // status leaves only 3.
        QTest::newRow("an account and a status") << 1 << "К оплате" << 1 << QList<int>{3};
    }
    void paymentFilters()
    {
        QFETCH(int, direction);
        QFETCH(QString, status);
        QFETCH(int, account);
        QFETCH(QList<int>, payments);
        whileOpen<Tfrm_ReportPlati>(QStringLiteral("Tfrm_ReportPlati"), [this] { mw->cxButton1Click(); },
                                    [&](Tfrm_ReportPlati* w) {
            // The choice of all statuses stands first in the list, yet the window starts on
            // "Оплачено"; the first data row relies on this start.
            QCOMPARE(w->ui->ComboBox_SUB_PRIZNAK_MANY->itemText(0), QStringLiteral("ВСЕ"));
            QCOMPARE(w->ui->ComboBox_SUB_PRIZNAK_MANY->currentText(), QStringLiteral("Оплачено"));
            w->ui->DateEdit1->setDate(D1);
            w->ui->DateEdit2->setDate(D2);
            // The null at the front lets the direction 1, 2 or 3 be used as the index directly.
            QRadioButton* radios[] = {nullptr, w->ui->RadioButton1, w->ui->RadioButton2, w->ui->RadioButton3};
            radios[direction]->setChecked(true);
            // In a box that is not editable, setCurrentText does nothing when the text is not in
            // the list. Making it editable lets the unknown status get through to the search.
            w->ui->ComboBox_SUB_PRIZNAK_MANY->setEditable(true);
            w->ui->ComboBox_SUB_PRIZNAK_MANY->setCurrentText(status);
            if (account > 0) {
                // as the account picker does: the chosen account reopens the query, which searches
                w->ADOQuery_SELECT_SCHETS->close();
                // A parameter takes effect at the next opening, so the query is closed, given the
                // account and opened again. There is no click on the search button in this branch:
                // the reopening alone has to fill the report.
                w->ADOQuery_SELECT_SCHETS->paramByName(QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY")).setValue(account);
                w->ADOQuery_SELECT_SCHETS->open();
                QCOMPARE(w->cxDBButtonEdit_SCHETS->text(),
                         account == 2 ? QStringLiteral("Счёт 'Альфа'") : QStringLiteral("Касса"));
            } else {
                w->ui->ButtonSearch->click();
            }
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_MANY")), payments);
            if (payments.isEmpty()) {
                // no row: "Подробнее" says so rather than open a blank card
                testwin::watch(QStringLiteral("Tfrm_UpdateMany"));
                // The card window is watched, so an attempt to open it would be recorded; the
                // message must come and the record stay empty.
                w->ui->dxBarButton2->trigger();
                QCOMPARE(script.texts(TMessageScript::Info),
                         QStringList{QStringLiteral("Список финансовых движений не активен, позиция не выбрана.")});
                QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_UpdateMany")).isEmpty());
            }
            if (account > 0) {
                // the first button clears the account and searches again
                w->cxDBButtonEdit_SCHETS->clickButton(0);
                QCOMPARE(w->cxDBButtonEdit_SCHETS->text(), QString());
                // Without the account the filter is wider, so the count may grow but not shrink:
                // for account 2 it goes from one payment to the three of the period.
                QVERIFY(w->ADOQuery1->recordCount() >= payments.size());
            }
        });
    }

    // an expense's direction cell is pink unless it holds the focus; the balances
    void paymentTintAndBalances()
    {
        whileOpen<Tfrm_ReportPlati>(QStringLiteral("Tfrm_ReportPlati"), [this] { mw->cxButton1Click(); },
                                    [&](Tfrm_ReportPlati* w) {
            // The status is left at its start value, so payments 1 and 2 are listed, one income
            // and one expense. These are the two the tint is tried on.
            period(w->ui->DateEdit1, w->ui->DateEdit2, w->ui->ButtonSearch);
            grid::TableView* v = w->GridDBBandedTableViewMONY;
            grid::Column* direction = v->columnByName(QStringLiteral("GridDBBandedTableViewMONYNAPR_MONY"));
            // Draws the direction cell of one payment through the handler and returns the
            // background; an invalid colour means that the cell was left alone.
            auto tint = [&](int payment, bool focused) {
                w->ADOQuery1->locate(QStringLiteral("ID_MANY"), payment);
                grid::TableView::CellDraw cell;
                cell.record = w->ADOQuery1->recNo();
                cell.column = direction;
                cell.focused = focused;
                v->OnCustomDrawCell(v, cell);
                return cell.background;
            };
            QCOMPARE(tint(2, false), QColor(255, 210, 210));
            QCOMPARE(tint(2, true), QColor());
            QCOMPARE(tint(1, false), QColor());
            testenv::grabTo(w, QStringLiteral("report_payments_table.png"));
            w->ui->cxPageControl1->setCurrentIndex(1);
            QCOMPARE(w->ui->tv_levels->topLevelItemCount(), 14);
            testenv::grabTo(w, QStringLiteral("report_payments_chart.png"));
            w->ui->cxPageControl1->setCurrentIndex(2);
            // the start date plays no part
            w->ui->DateEdit1->setDate(QDate(2020, 1, 1));
            // The balances are asked for with a start date in 2020. If that date counted, payment
            // 11 of 28 February 2025 would be at risk of entering the sum.
            w->ui->cxButton1->trigger();
            QCOMPARE(w->ui->LabelBalanceTitle->text(), QStringLiteral("Остатки по счетам на 12.03.2025"));
            // The balance starts from the opening sum of 1 March and adds the paid movements up to
            // 12 March: 1000 + 250.50 - 100.00 = 1150.50, and in currency 10 + 2.5 - 1 = 11.5.
            // Payment 9 is not paid, 10 comes after the date and 11 before the opening, so none of
            // them counts.
            QVERIFY(w->ADOQuery_select_accounts->locate(QStringLiteral("ID_LIST_SPR_LIST_SCHETS_MONY"), 3));
            // The values are compared as decimals and not as floating-point numbers, so the
            // amounts must match exactly.
            QCOMPARE(w->ADOQuery_select_accounts->fieldByName(QStringLiteral("BALANCE_RUR")).asDecimal(),
                     ado::Decimal::fromString(QStringLiteral("1150.50")));
            QCOMPARE(w->ADOQuery_select_accounts->fieldByName(QStringLiteral("BALANCE_CUR")).asDecimal(),
                     ado::Decimal::fromString(QStringLiteral("11.5")));
            testenv::grabTo(w, QStringLiteral("report_payments_balances.png"));
            // without a finish date the balances are not reckoned
            w->ui->DateEdit2->setDate(w->ui->DateEdit2->minimumDate());
            w->ui->cxButton1->trigger();
            // The title loses its date as well, so the balances shown before cannot be taken for
            // those of the missing date.
            QCOMPARE(w->ui->LabelBalanceTitle->text(), QStringLiteral("Остатки по счетам"));
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Вы не ввели дату окончания периода! Остатки по счетам "
                                                "рассчитываются для этой даты! ")});
            // "Подробнее" reaches the payment card's opener
            w->ui->cxPageControl1->setCurrentIndex(0);
        });
    }

    // --- the counterparty pivot ---

    void pivot()
    {
        whileOpen<Tfrm_ReportFullClients>(QStringLiteral("Tfrm_ReportFullClients"), [this] { mw->suiURLLabel12Click(); },
                                          [&](Tfrm_ReportFullClients* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет [Сводная таблица контрагентов]"));
            QVERIFY(!w->ADOQuery1->active());   // empty until the first search
            QCOMPARE(w->ui->ComboBoxUser->currentText(), QStringLiteral("ВСЕ"));
            QStringList users;
            for (int i = 0; i < w->ui->ComboBoxUser->count(); ++i)
                users << w->ui->ComboBoxUser->itemText(i);
            // The fixture's enabled manager 11 is offered, while the disabled manager 13 is not.
            QVERIFY(users.contains(QStringLiteral("Свой")));
            QVERIFY(!users.contains(QStringLiteral("Уволенный")));
            w->ui->ButtonSearch->click();
            // Counts the rows of one counterparty as they are, unlike keysOf, which would hide the
            // repetitions that this test is about.
            auto rowsOf = [](ado::DataSet* q, int company) {
                int n = 0;
                const int k = q->fieldIndex(QStringLiteral("ID_COMPANY"));
                q->forEachRow([&](int row) { n += q->value(row, k).toInt() == company ? 1 : 0; });
                return n;
            };
            QCOMPARE(rowsOf(w->ADOQuery1, 301), 1);
            // two persons by two phones by two e-mails
            int persons = 0;
            const int person = w->ADOQuery2->fieldIndex(QStringLiteral("ID_CONTACT_MAN"));
            w->ADOQuery2->forEachRow([&](int row) {
                const int id = w->ADOQuery2->value(row, person).toInt();
                persons += id == 1 || id == 2 ? 1 : 0;
            });
            // Two persons with two phones and two e-mails each give 2 x 2 x 2 = 8 rows. Вера is
            // not counted, because only the ids 1 and 2 are added up.
            QCOMPARE(persons, 8);
            QCOMPARE(rowsOf(w->ADOQuery_ALL_ADDRESSES, 301), 2);
            QCOMPARE(rowsOf(w->ADOQuery_ALL_ADDRESSES, 302), 1);   // no address: one row
            // The search also leaves the text of its query in the main window, where the first
            // entry must no longer be empty.
            QVERIFY(!mw->PivotReportSqlTexts[0].isEmpty());
            testenv::grabTo(w, QStringLiteral("report_pivot_companies.png"));
            w->ui->cxPageControl2->setCurrentIndex(1);
            testenv::grabTo(w, QStringLiteral("report_pivot_contacts.png"));
            w->ui->cxPageControl2->setCurrentIndex(2);
            testenv::grabTo(w, QStringLiteral("report_pivot_addresses.png"));
            w->ui->cxPageControl1->setCurrentIndex(1);
            QCOMPARE(w->ui->tv_levels->topLevelItemCount(), 11);
            testenv::grabTo(w, QStringLiteral("report_pivot_chart.png"));
            // a user chosen: his counterparties only
            w->ui->ComboBoxUser->setCurrentText(QStringLiteral("Отдельский"));
            w->ui->ButtonSearch->click();
            // Manager 12 has one counterparty in each department. The current user is the
            // administrator, so the choice narrows the rows by manager and brings both 302 and
            // 303, on the contacts page as well.
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_COMPANY")), (QList<int>{302, 303}));
            QCOMPARE(keysOf(w->ADOQuery2, QStringLiteral("ID_COMPANY")), (QList<int>{302, 303}));
        });
    }

    // the department's user marks only what he may edit: his own counterparty
    void pivotMarks()
    {
        // All marks are cleared first, so that every mark counted later was set by this test.
        exec("UPDATE COMPANY SET ID_CH = 'False'");
        beUser(12, 9);
        whileOpen<Tfrm_ReportFullClients>(QStringLiteral("Tfrm_ReportFullClients"), [this] { mw->suiURLLabel12Click(); },
                                          [&](Tfrm_ReportFullClients* w) {
            // before a search nothing is listed: the mark says so and changes nothing
            w->ui->dxBarButton1->trigger();
            QCOMPARE(script.texts(TMessageScript::Info),
                     QStringList{QStringLiteral("Список контрагентов ещё не сформирован: нажмите «Найти».")});
            QCOMPARE(testmain::scalarOf(db, "SELECT count(*) FROM COMPANY WHERE ID_CH = 'True'").toInt(), 0);
            w->ui->ButtonSearch->click();
            // The list shows four counterparties of department 1. Reading goes further than
            // editing for this user, and the mark below must tell the two apart.
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_COMPANY")), (QList<int>{301, 302, 305, 306}));
            w->ui->dxBarButton1->trigger();
            // Of the four listed only 302 has manager 12; 301, 305 and 306 belong to manager 11
            // and stay unmarked. Counterparty 303 is his too, but it is not listed, so it is not
            // marked either.
            QCOMPARE(testmain::scalarOf(db, "SELECT string_agg(ID_COMPANY::text, ',' ORDER BY ID_COMPANY) FROM COMPANY "
                                            "WHERE ID_CH = 'True'").toString(),
                     QStringLiteral("302"));
            // Marking must leave the report open, not closed and in need of a new search.
            QVERIFY(w->ADOQuery1->active());
            // Removing the marks works on the same list and leaves none behind, so the table ends
            // as it began.
            w->ui->dxBarButton3->trigger();
            QVERIFY(testmain::scalarOf(db, "SELECT count(*) FROM COMPANY WHERE ID_CH = 'True'").toInt() == 0);
        });
    }

    // --- birthdays ---

    void birthdays()
    {
        whileOpen<QDialog>(QStringLiteral("Tfrm_ReportHapyDay"), [this] { mw->Label35Click(); }, [&](QDialog* d) {
            // The helper found the window by its object name and passed it on as a QDialog; the
            // name is what this cast relies on.
            auto* w = static_cast<Tfrm_ReportHapyDay*>(d);
            QCOMPARE(w->windowTitle(), QStringLiteral("Отчет [Дни рождения]"));
            QCOMPARE(w->ui->ComboBox_Month->count(), 12);
            // The window starts on January and lists nothing until the search is pressed.
            QCOMPARE(w->ui->ComboBox_Month->currentText(), QStringLiteral("январь"));
            QVERIFY(!w->ADOQuery1->active());
            // February: Анна's 29 February; not Борис (empty date), Вера (none), the person
            // in the bin; Чужой of another department is readable to the administrator
            w->ui->ComboBox_Month->setCurrentIndex(1);
            w->ui->ButtonSearch->click();
            // A birthday on 29 February counts in February whatever the year of birth. Person 4
            // was born in that month too, but is in the bin.
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_CONTACT_MAN")), (QList<int>{1, 5}));
            QVERIFY(!w->ADOQuery2->active());   // the other page was not searched
            testenv::grabTo(w, QStringLiteral("report_birthdays_contacts.png"));
            w->ui->cxPageControl1->setCurrentIndex(1);
            w->ui->ButtonSearch->click();
            // The second page lists private persons among the counterparties themselves. Only 305
            // has a birthday in February.
            QCOMPARE(keysOf(w->ADOQuery2, QStringLiteral("ID_COMPANY")), QList<int>{305});
            testenv::grabTo(w, QStringLiteral("report_birthdays_persons.png"));
            // March on this page leaves the contact page's February
            w->ui->ComboBox_Month->setCurrentIndex(2);
            w->ui->ButtonSearch->click();
            // Each page has its own query, and a search refreshes only the page in front. The
            // persons are empty for March, while the contacts still hold the February result.
            QVERIFY(w->ADOQuery2->isEmpty());
            QCOMPARE(keysOf(w->ADOQuery1, QStringLiteral("ID_CONTACT_MAN")), (QList<int>{1, 5}));
            // no month chosen: nothing listed
            w->ui->ComboBox_Month->setCurrentIndex(-1);
            // Index -1 means that no month is chosen. The search must give an empty list and not
            // fall back to some month.
            w->ui->ButtonSearch->click();
            QVERIFY(w->ADOQuery2->isEmpty());
        });
    }

    // both exports follow the right to save reports
    void birthdayExportsFollowTheRight()
    {
        // The right is taken away before the window opens, because the state of the exports is
        // checked while it shows; init restores it.
        DataModule1->GeneralRights.ReportSave = false;
        whileOpen<QDialog>(QStringLiteral("Tfrm_ReportHapyDay"), [this] { mw->Label35Click(); }, [&](QDialog* d) {
            auto* w = static_cast<Tfrm_ReportHapyDay*>(d);
            QVERIFY(!w->ui->ToolButton37->isEnabled());
            QVERIFY(!w->ui->dxBarButton3->isEnabled());
        });
    }
};

// Creates the application and runs the private slots, each function with a _data partner once for
// every row of its table. The moc output is included below, since the class is declared in this
// source file.
QTEST_MAIN(TestPeriodReports)
#include "tst_periodreports.moc"
