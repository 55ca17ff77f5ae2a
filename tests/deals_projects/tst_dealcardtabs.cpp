// The list pages of the deal card against a real PostgreSQL, logged in as a user who may
// read everything and edit only his own rows: the deal's tasks and their refusals, the
// task rules on a save, the documents, payments and files pages, the upload and the
// restore, and a picture of every page.
#include "FinanceHooks.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "TDataModule1.h"
#include "TDealDocumentsTab.h"
#include "TDealFilesTab.h"
#include "TDealPaymentsTab.h"
#include "TDealTasksTab.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_DealCard.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "UserPickerDriver.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Password = QStringLiteral("Пароль-1");
const int Deal = 900;        // the user's own deal of counterparty 1
const int OtherDeal = 901;   // another user's deal of counterparty 6

} // namespace

// Every test runs against one database, one main window and one login set up in initTestCase,
// while pages are built afresh through page(). Qt Test calls the slots in the order they are
// declared, so what a test leaves in the tables is seen by the later ones. This is why the upload
// tests delete their files and the importance test puts task 101 back: later tests count or read
// the same rows.
class TestDealCardTabs : public QObject {
    Q_OBJECT
    TMessageScript script;
    Tfrm_MainWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // Holds the files to upload and the targets of a restore, and is removed from disk together
    // with the test object.
    QTemporaryDir dir;

    // Takes the database name, not the window's login, so seeding and checking do not depend on
    // the rights under test.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant stored(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }

    // Builds a page without a card around it. DealOpened must come before PageShown, since it
    // hands over the deal, the counterparty and the edit flag the page works with. The page has no
    // parent, so the returned pointer is its sole owner, and it is not shown, so tests ask its
    // children isVisibleTo(tab): isVisible would be false for all of them.
    template <class T>
    std::unique_ptr<T> page(int DealId, int CompanyId, bool Editable)
    {
        auto tab = std::make_unique<T>();
        tab->resize(900, 420);
        tab->DealOpened(DealId, CompanyId, Editable);
        tab->PageShown();
        return tab;
    }
    // Does nothing unless TAVRIN_GRAB_DIR names a folder. The widget has to be shown and the
    // pending events run first, so that its layout has settled before the picture is taken; it is
    // hidden again afterwards.
    void grab(QWidget* w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("TAVRIN_GRAB_DIR");
        if (folder.isEmpty())
            return;
        w->show();
        QApplication::processEvents();
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        w->hide();
    }

private Q_SLOTS:
    // Seeds everything before the login, so the session starts with the rights and rows in place.
    // User 10 owns counterparty 1 and deal 900, user 11 owns counterparty 6 and deal 901, and the
    // tests play these two sides against each other.
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Tests show and close windows; without this, closing the last visible one would ask the
        // application to quit.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 12, 'True', 'True')");
        // Must follow the insert above: it changes every row of group 7, the new module 12 row
        // included, so that row's ALL_EDIT goes from 'True' to 'False' while its ALL_READ stays.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = NULL WHERE ID_MANAGER = 10");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, PUBLIC_COMPANY) VALUES "
             "(1, 'Ромашка', 10, 1, 'False'), (6, 'Чужая', 11, 1, 'False')");
        // The conflict clause lets the insert pass when a fresh database already holds these ids;
        // the existing row then keeps its own text. The dictionaries below are filled the same
        // way.
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES "
             "(1, 'Новый', 'False'), (3, 'Отправлен', 'False') ON CONFLICT (ID_PRIZNAK_DOCUMENT) DO NOTHING");
        exec("INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (1, 'Обычная'), (2, 'Срочная') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_STATUS_DEAL (ID_STATUS_DEAL, STATUS_DEAL) VALUES (1, 'Открыта') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Продажа') ON CONFLICT DO NOTHING");
        exec("INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) VALUES (1, 'Не оплачен'), (2, 'Оплачен') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_SPR_NAPR_MONY (ID_NAPR_MONY, NAPR_MONY) VALUES (1, 'ПРИХОД'), (2, 'РАСХОД') ON CONFLICT DO NOTHING");
        // Each arg() call replaces the lowest numbered marker left, so %1 becomes 900 and %2
        // becomes 901 here and in the inserts that follow.
        exec(QStringLiteral("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, ID_TYPE_DEAL, SUMMA) "
                            "VALUES (%1, 1, 10, 1, 1, 1000), (%2, 6, 11, 1, 1, 50)").arg(Deal).arg(OtherDeal));
        // tasks of the deal: the user's own on his counterparty, another user's on a foreign
        // counterparty; one task on no deal
        exec(QStringLiteral("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, "
                            "ID_PRIZNAK_CONTACT, ID_LIST_STATUS_CONTACT, PRIMECHANIE, ID_DEAL) VALUES "
                            "(101, 1, 10, now(), 1, 1, 'Позвонить', %1), (102, 6, 11, now(), 1, 1, 'Чужая', %1), "
                            "(103, 1, 10, now(), 1, 1, 'Без сделки', NULL), (104, 6, 11, now(), 1, 1, 'Чужая сделка', %2)")
                 .arg(Deal)
                 .arg(OtherDeal));
        // Document 402 has the same counterparty and manager as 401 but no deal, so a page
        // filtering by counterparty instead of deal would show both.
        exec(QStringLiteral("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_PRIZNZK_DOC, NUMBER_DOC, "
                            "SUMMA, ID_DEAL) VALUES (401, 1, 10, 1, 'A1', 100, %1), (402, 1, 10, 1, 'A2', 5, NULL)")
                 .arg(Deal));
        // Payments 501 and 502 are on the user's deal, the second with direction 2 for the colour
        // test. 503 shares their counterparty but has no deal, and 504 is on the other user's deal
        // for the trash test.
        exec(QStringLiteral("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, SUM_RUB, SUM_VALUTA, DATE_MANY, "
                            "ID_NAPR, ID_SUB_PRIZNAK_MANY, ID_DEAL) VALUES (501, 1, 10, 1250.50, 1250.50, "
                            "'2026-03-14 10:30', 1, 1, %1), (502, 1, 10, 300, 300, '2026-03-15', 2, 1, %1), "
                            "(503, 1, 10, 7, 7, '2026-03-15', 1, 1, NULL), (504, 6, 11, 9, 9, '2026-03-16', 1, 1, %2)")
                 .arg(Deal)
                 .arg(OtherDeal));
        // File 451 holds 16 hex digits repeated 64 times, which is 1024 digits or 512 bytes. Its
        // folder /нет/ is expected not to exist, which folderOfAMissingPath relies on.
        exec(QStringLiteral("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, ID_MANAGER_CREATOR, "
                            "FILE_NAME_ATACH, DIR_DOC, DOC_STREAM, ID_DEAL) VALUES (451, 1, 10, 'договор.pdf', "
                            "'/нет/договор.pdf', decode(repeat('0123456789abcdef', 64), 'hex'), %1), "
                            "(452, 6, 11, 'скан.jpg', '/нет/скан.jpg', '\\x00ff'::bytea, %2)").arg(Deal).arg(OtherDeal));

        mw = testmain::newWindows<Tfrm_MainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // All ownership in the seed is written for user 10, so a login under another id would make
        // the later expectations meaningless.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    // Takes things down in the reverse order of their creation: first the windows, then the data
    // module.
    void cleanupTestCase()
    {
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before every test function and again before every data row, so no
    // scripted answer, message or recorded window carries over from one row to the next.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
    }

    // --- tasks ---

    void tasksOfTheDealAndTheRefusalBar_data()
    {
        QTest::addColumn<int>("deal");
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("task");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own deal, own task") << Deal << 1 << 101 << true;
        // the check asks with the deal's counterparty, whoever owns the task
        QTest::newRow("own deal, another user's task") << Deal << 1 << 102 << true;
        // Counterparty 6 belongs to user 11, so the edit is refused although the test opens the
        // page as editable.
        QTest::newRow("another user's deal") << OtherDeal << 6 << 104 << false;
    }
    // Checks which tasks the page lists, then asks the grid's edit handler about one of them and
    // expects the refusal bar to agree with its answer.
    void tasksOfTheDealAndTheRefusalBar()
    {
        QFETCH(int, deal);
        QFETCH(int, company);
        QFETCH(int, task);
        QFETCH(bool, allowed);
        auto tab = page<TDealTasksTab>(deal, company, true);
        // Deal 900 has tasks 101 and 102, deal 901 has just 104.
        QCOMPARE(tab->List->recordCount(), deal == Deal ? 2 : 1);
        // Task 103 has the user's own counterparty but no deal, so it must not appear on either
        // page.
        QVERIFY(!tab->List->locate(QStringLiteral("ID_CONTACT"), 103));
        QVERIFY(tab->List->locate(QStringLiteral("ID_CONTACT"), task));
        tab->View->setFocusedRecord(tab->List->recNo());
        bool allow = true;
        // Calls the handler directly instead of starting an editor. The flag goes in as true, so a
        // refusal shows only if the handler itself clears it.
        tab->View->OnEditing(tab->View, tab->View->columnByFieldName(QStringLiteral("PRIMECHANIE")), allow);
        QCOMPARE(allow, allowed);
        QCOMPARE(tab->ReadOnlyBar->isVisibleTo(tab.get()), !allowed);
        QCOMPARE(tab->ReadOnlyBar->text(),
                 QStringLiteral("[Ваш уровень доступа  не позволяет редактировать  данную позицию]"));
    }

    void foreignTaskCannotBeRescheduledOrReassigned_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("reschedule") << "dxBarButtonTaskReschedule" << "Tfrm_PerenosContact";
        QTest::newRow("reassign") << "dxBarButtonTaskReassign" << "Tfrm_SelectUserToContact";
    }
    // Triggers the command twice on one page: on task 102, which must be refused, then on task
    // 101, which must open the window. The second half shows that the empty record list of the
    // first comes from the refusal and not from a command that does nothing.
    void foreignTaskCannotBeRescheduledOrReassigned()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        // the real reschedule dialog, read while it is up and closed unused
        tasks::InstallNewTaskWindows();
        testwin::watch(QStringLiteral("Tfrm_PerenosContact"));
        // the real user picker, closed unused
        testwin::answerUserPicker();
        // the deal itself is the user's: the task's own counterparty decides
        auto tab = page<TDealTasksTab>(Deal, 1, true);
        QVERIFY(tab->List->locate(QStringLiteral("ID_CONTACT"), 102));
        tab->View->setFocusedRecord(tab->List->recNo());
        // The action is found by its object name, so renaming it in the page breaks this test.
        tab->findChild<QAction*>(command)->trigger();
        // Comparing the whole list also fails on a second notice, not just on a wrong text.
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас нету прав на редактирование данного контакта!"});
        QVERIFY(testwin::recordsOf(window).isEmpty());
        // the own task opens the window with "Все отмеченные" unticked and hidden
        testcore::beginScriptedTest(script);
        QVERIFY(tab->List->locate(QStringLiteral("ID_CONTACT"), 101));
        tab->View->setFocusedRecord(tab->List->recNo());
        tab->findChild<QAction*>(command)->trigger();
        const QList<testwin::Record> shown = testwin::recordsOf(window);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().shown);
        // The two windows record the task under different field names, TaskId for the reschedule
        // dialog and ContactId for the user picker; both must carry 101.
        QCOMPARE(shown.first().fields.value(window == QLatin1String("Tfrm_PerenosContact") ? "TaskId" : "ContactId").toInt(),
                 101);
        QVERIFY(shown.first().hidden.contains(window == QLatin1String("Tfrm_PerenosContact")
                                                  ? QStringLiteral("CheckBox_check_company")
                                                  : QStringLiteral("CheckBox_check_contact")));
    }

    // Follows one row through both ways of saving. An edited result stays pending and enables the
    // save button; a changed importance then posts the row, and the pending result goes to the
    // database with it.
    void otherColumnsWaitImportanceSavesAtOnce()
    {
        auto tab = page<TDealTasksTab>(Deal, 1, true);
        QVERIFY(tab->List->locate(QStringLiteral("ID_CONTACT"), 101));
        tab->View->setFocusedRecord(tab->List->recNo());
        bool post = true;
        tab->List->edit();
        tab->List->fieldByName(QStringLiteral("REZULTAT_CONTACT")).setValue(QStringLiteral("Договорились"));
        tab->View->OnEditValuePosting(tab->View, tab->View->columnByFieldName(QStringLiteral("REZULTAT_CONTACT")), post);
        // A cleared flag tells the grid not to post, so the value stays in the row being edited.
        QVERIFY(!post);
        QVERIFY(tab->SaveButton->isEnabled());
        // Read from the table, not the page's list, to show that nothing was written yet; coalesce
        // makes a NULL result count as empty.
        QVERIFY(stored("SELECT coalesce(REZULTAT_CONTACT, '') FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101")
                    .toString()
                    .isEmpty());
        // the importance posts the row with its pending result, through the task rules
        tab->List->fieldByName(QStringLiteral("ID_LIST_STATUS_CONTACT")).setValue(2);
        tab->View->OnEditValuePosting(tab->View, tab->View->columnByFieldName(QStringLiteral("ID_LIST_STATUS_CONTACT")),
                                      post);
        QVERIFY(!tab->SaveButton->isEnabled());
        // One string checks both columns: 2 is the new importance, and the text is the result that
        // had been waiting.
        QCOMPARE(stored("SELECT ID_LIST_STATUS_CONTACT || '/' || REZULTAT_CONTACT FROM LIST_CONTACT_COMPANY "
                        "WHERE ID_CONTACT = 101").toString(),
                 QStringLiteral("2/Договорились"));
        QCOMPARE(tab->List->fieldByName(QStringLiteral("ID_CONTACT")).asInteger(), 101);   // the row is kept
        // Restores the seeded values, as the page tests that follow use the same task.
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_LIST_STATUS_CONTACT = 1, REZULTAT_CONTACT = NULL WHERE ID_CONTACT = 101");
    }

    // Feeds the draw handler a cell of task 102, seeded with ID_PRIZNAK_CONTACT 1, and reads back
    // the text colour it sets.
    void openTasksDrawnMaroon()
    {
        auto tab = page<TDealTasksTab>(Deal, 1, true);
        grid::TableView::CellDraw cell;
        QVERIFY(tab->List->locate(QStringLiteral("ID_CONTACT"), 102));
        cell.record = tab->List->recNo();
        cell.column = tab->View->columnByFieldName(QStringLiteral("ID_PRIZNAK_CONTACT"));
        tab->View->OnCustomDrawCell(tab->View, cell);
        QCOMPARE(cell.text, QColor(128, 0, 0));
        grid::TableView::CellDraw focused = cell;
        // The copy already holds maroon from the first call, so the colour is cleared; a default
        // QColor is invalid, and staying invalid proves that the handler left the focused cell
        // alone.
        focused.text = QColor();
        focused.focused = true;
        tab->View->OnCustomDrawCell(tab->View, focused);
        QVERIFY(!focused.text.isValid());
    }

    // Presses Insert on the page twice, first with adding blocked and then allowed, and counts the
    // task dialogs that came up.
    void insertKeyFollowsTheAddRule()
    {
        // the real task dialog, read while it is up and closed unused
        tasks::InstallNewTaskWindows();
        // A copy of the rights of the shared data module, put back at the end because the other
        // tests read the same object.
        const auto saved = DataModule1->ModuleRights;
        for (bool blocked : {true, false}) {
            // Drops the records of the previous pass, so the expected count of 0 or 1 belongs to
            // this pass alone. It also clears the prepared answers, which is why they are set
            // again after it.
            testwin::reset();
            testwin::answerTaskTypePicker();
            testwin::watch(QStringLiteral("Tfrm_InsertContact"));
            // Set before the page is built, so the page has the flag from its opening on.
            DataModule1->ModuleRights[2].BlockAddButton = blocked;
            auto tab = page<TDealTasksTab>(Deal, 1, true);
            // Emits the view's own signal, which needs neither a shown window nor keyboard focus.
            Q_EMIT tab->View->keyPressed(Qt::Key_Insert);
            const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
            QCOMPARE(shown.size(), blocked ? 0 : 1);
            if (!blocked) {
                // The dialog must start on the page's deal and be told to refresh the caller's
                // tasks.
                QCOMPARE(shown.first().fields.value("DealId").toInt(), Deal);
                QCOMPARE(shown.first().fields.value("RefreshCallerTasks").toBool(), true);
            }
        }
        DataModule1->ModuleRights = saved;
    }

    // --- documents and payments ---

    void listsHoldTheDealsRowsOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("documents") << "documents" << "ID_DOC" << QList<int>{401};
        QTest::newRow("payments") << "payments" << "ID_MANY" << QList<int>{501, 502};
        QTest::newRow("files") << "files" << "ID_LIST_ATACH_DOC" << QList<int>{451};
    }
    // One body serves three page types through their common base class. It compares the keys of
    // the listed rows with the expected ones, then reopens the same page on a deal without rows.
    void listsHoldTheDealsRowsOnly()
    {
        QFETCH(QString, kind);
        QFETCH(QString, key);
        QFETCH(QList<int>, rows);
        std::unique_ptr<TDealCardTab> tab;
        if (kind == QLatin1String("documents"))
            tab = page<TDealDocumentsTab>(Deal, 1, true);
        else if (kind == QLatin1String("payments"))
            tab = page<TDealPaymentsTab>(Deal, 1, true);
        else
            tab = page<TDealFilesTab>(Deal, 1, true);
        QList<int> keys;
        tab->List->forEachRow([&](int row) { keys << tab->List->value(row, tab->List->fieldIndex(key)).toInt(); });
        // Sorted because the order in which the page lists its rows is not what is tested here.
        std::sort(keys.begin(), keys.end());
        QCOMPARE(keys, rows);
        QVERIFY(!tab->EmptyLabel->isVisibleTo(tab.get()));
        // a deal without rows shows the empty text
        tab->DealOpened(12345, 1, true);
        // The second opening reuses the page, so this also shows that the rows of deal 900 do not
        // linger when another deal is opened.
        tab->PageShown();
        QVERIFY(tab->EmptyLabel->isVisibleTo(tab.get()));
        grab(tab.get(), QStringLiteral("deal-tab-empty-") + kind);
    }

    void outgoingPaymentsDirectionCellLightRed()
    {
        auto tab = page<TDealPaymentsTab>(Deal, 1, true);
        QVERIFY(tab->List->locate(QStringLiteral("ID_MANY"), 502));
        const int record = tab->List->recNo();
        grid::Column* direction = tab->View->columnByFieldName(QStringLiteral("NAPR_MONY"));
        QCOMPARE(tab->List->fieldByName(QStringLiteral("NAPR_MONY")).asString(), QStringLiteral("РАСХОД"));
        // Three cells of outgoing payment 502: its direction cell turns light red, the same cell
        // when focused does not, and neither does the sum beside it. The invalid QColor stands for
        // a background the handler left untouched.
        for (auto [column, focused, expected] :
             {std::tuple{direction, false, QColor(255, 102, 102)}, std::tuple{direction, true, QColor()},
              std::tuple{tab->View->columnByFieldName(QStringLiteral("SUM_RUB")), false, QColor()}}) {
            grid::TableView::CellDraw cell;
            cell.record = record;
            cell.column = column;
            cell.focused = focused;
            tab->View->OnCustomDrawCell(tab->View, cell);
            QCOMPARE(cell.background, expected);
        }
    }

    void trashAsksTheRowsRight_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::newRow("tasks") << "tasks" << 2 << "LIST_CONTACT_COMPANY" << "ID_CONTACT" << 104;
        QTest::newRow("payments") << "payments" << 5 << "LIST_MANYS" << "ID_MANY" << 504;
    }
    // Lets the user trash rows of the module and opens the deal as editable, so that the row
    // itself, owned by user 11, is the one remaining ground for refusal.
    void trashAsksTheRowsRight()
    {
        QFETCH(QString, kind);
        QFETCH(int, module);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, row);
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[module].SendTrash = true;
        std::unique_ptr<TDealCardTab> tab;
        // the deal is editable here; the row's own right refuses
        if (kind == QLatin1String("tasks"))
            tab = page<TDealTasksTab>(OtherDeal, 6, true);
        else
            tab = page<TDealPaymentsTab>(OtherDeal, 6, true);
        QVERIFY(tab->TrashButton->isEnabled());
        QVERIFY(tab->List->locate(key, row));
        tab->View->setFocusedRecord(tab->List->recNo());
        // A "yes" is ready in case the page asks, so the refusal must hold even for a user who
        // confirms.
        script.answers = {true};
        tab->TrashButton->trigger();
        // Restored after the trigger, so the trash right is in force throughout the click, and
        // before the checks, which may leave the function early.
        DataModule1->ModuleRights = saved;
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас недостаточно прав на редактирование данной позиции."});
        // The two-argument arg() fills the table and key names at once and the second call the
        // row, for example "FROM LIST_MANYS WHERE ID_MANY = 504". A NULL mark counts as 0, not in
        // the trash.
        QCOMPARE(stored(QStringLiteral("SELECT coalesce(TRASH, 0) FROM %1 WHERE %2 = %3").arg(table, key).arg(row)).toInt(), 0);
        QVERIFY(tab->List->locate(key, row));
    }

    // Opens three pages under different conditions: both rights, no right to the deal, no right to
    // the module. Just the first may trash.
    void trashNeedsTheDealsRightToo()
    {
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[4].SendTrash = true;
        auto editable = page<TDealDocumentsTab>(Deal, 1, true);
        auto reader = page<TDealDocumentsTab>(Deal, 1, false);
        DataModule1->ModuleRights[4].SendTrash = false;
        auto noModuleRight = page<TDealDocumentsTab>(Deal, 1, true);
        // The rights are back before the buttons are read, so the test expects their state to be
        // settled when the page opens, not looked up later.
        DataModule1->ModuleRights = saved;
        QVERIFY(editable->TrashButton->isEnabled());
        QVERIFY(!reader->TrashButton->isEnabled());
        QVERIFY(!reader->OpenButton->isEnabled());
        QVERIFY(!noModuleRight->TrashButton->isEnabled());
    }

    // Presses the add button and looks into the payment card while it is open, since its query
    // cannot be read once the card is gone.
    void newPaymentIsLinkedToTheDeal()
    {
        // the real new-payment card (its type chooser closed), read while it is up
        finance::InstallFinanceWindows();
        testwin::watch(QStringLiteral("Tfrm_SetTipMony"));
        int dealSeen = 0;
        testwin::watch(QStringLiteral("Tfrm_InsertMany"), [&](QDialog* w) {
            auto* deal = w->findChild<ado::Query*>(QStringLiteral("ADOQuery_Deal"));
            // Stays 0 when the query is closed or empty, so a card without a deal fails the
            // comparison with 900 below.
            dealSeen = deal->active() && !deal->isEmpty() ? deal->fieldByName(QStringLiteral("ID_DEAL")).asInteger() : 0;
        });
        auto tab = page<TDealPaymentsTab>(Deal, 1, true);
        tab->AddButton->trigger();
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InsertMany"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().fields.value("CallerKind").toInt(), 2);
        QCOMPARE(dealSeen, Deal);
    }

    // --- files ---

    void uploadStoresTheDealsLinks()
    {
        const QString path = dir.filePath(QStringLiteral("смета.bin"));
        QByteArray bytes;
        // The factor 7 is odd, so every 256 steps run through all byte values, zero included: i =
        // 37 gives 259, stored as 3. Content handled as text or cut at a zero byte would change
        // the hash.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closing flushes the buffer, so the upload finds the complete file.
        f.close();
        script.files = {path};
        // a reader of the deal attaches all the same
        auto tab = page<TDealFilesTab>(Deal, 1, false);
        tab->AttachButton->trigger();
        // The trigger returns while the upload is still running; until it ends, the button is off
        // and the wait bar is on.
        QVERIFY(!tab->AttachButton->isEnabled());
        QVERIFY(tab->WaitBar->isVisibleTo(tab.get()));
        // Keeps running the event loop while it waits up to 20 seconds, which lets the page learn
        // that the upload is over.
        QTRY_VERIFY_WITH_TIMEOUT(tab->AttachButton->isEnabled(), 20000);
        QVERIFY(!tab->WaitBar->isVisibleTo(tab.get()));
        QVERIFY2(said(TMessageScript::Plain).isEmpty(), qPrintable(said(TMessageScript::Plain).join('|')));
        // Joins all links of the new row into one string. In SQL a single NULL would make the
        // whole string NULL, hence the coalesce around links that may be unset; the expected value
        // is 1/900/0/0/0/0/смета.bin.
        QCOMPARE(stored(QStringLiteral("SELECT ID_COMPANY || '/' || ID_DEAL || '/' || coalesce(ID_LIST_PROJECT_COMPANY, 0) "
                                       "|| '/' || coalesce(ID_DOC, 0) || '/' || coalesce(ID_CONTACT, 0) || '/' || "
                                       "coalesce(ID_INFO_BASE, 0) || '/' || FILE_NAME_ATACH FROM LIST_ATACH_DOCUMENTS "
                                       "WHERE DIR_DOC = '%1'").arg(path)).toString(),
                 QStringLiteral("1/%1/0/0/0/0/смета.bin").arg(Deal));
        // Hashes the stored bytes on the server and compares them with the local hash; both sides
        // give lower-case hex.
        QCOMPARE(stored(QStringLiteral("SELECT encode(sha256(DOC_STREAM), 'hex') FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%1'")
                            .arg(path)).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
        // the new row is listed
        QVERIFY(tab->List->locate(QStringLiteral("DIR_DOC"), path));
        // The files page of deal 900 is later expected to hold exactly one row.
        exec(QStringLiteral("DELETE FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%1'").arg(path));
    }

    // Destroys the page right after starting an upload. The file must still reach the database,
    // and the end of the upload must not touch the page that is gone.
    void pageClosedMidUpload()
    {
        const QString path = dir.filePath(QStringLiteral("поздно.bin"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Two megabytes, to give the page time to go away before the upload ends.
        f.write(QByteArray(2 * 1024 * 1024, 'x'));
        f.close();
        script.files = {path};
        auto tab = page<TDealFilesTab>(Deal, 1, true);
        tab->AttachButton->trigger();
        tab.reset();   // the card closed while the worker runs
        QTRY_COMPARE_WITH_TIMEOUT(
            stored(QStringLiteral("SELECT count(*) FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%1'").arg(path)).toInt(), 1,
            20000);
        // The row can be visible before the worker has reported back, so events run a little
        // longer to let a late report arrive.
        QTest::qWait(100);
        QVERIFY(said(TMessageScript::Plain).isEmpty());
        exec(QStringLiteral("DELETE FROM LIST_ATACH_DOCUMENTS WHERE DIR_DOC = '%1'").arg(path));
    }

    // Restores file 451 twice, first with the file dialog cancelled and then with a target, and
    // compares the written file with the stored bytes by hash.
    void restoreWritesTheStoredBytesOrNothing()
    {
        const QString target = dir.filePath(QStringLiteral("восстановлен.pdf"));
        auto tab = page<TDealFilesTab>(Deal, 1, true);
        QVERIFY(tab->List->locate(QStringLiteral("ID_LIST_ATACH_DOC"), 451));
        tab->View->setFocusedRecord(tab->List->recNo());
        // cancelled: nothing read, nothing written
        script.files = {QString()};
        tab->RestoreButton->trigger();
        QVERIFY(!QFile::exists(target));
        QVERIFY(said(TMessageScript::Info).isEmpty() && said(TMessageScript::Plain).isEmpty());
        script.files = {target};
        // Answers "no" to the question about opening the folder, so no file manager is started.
        script.answers = {false};
        tab->RestoreButton->trigger();
        QFile restored(target);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(restored.readAll(), QCryptographicHash::Sha256).toHex()),
                 stored("SELECT encode(sha256(DOC_STREAM), 'hex') FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 451")
                     .toString());
        QCOMPARE(said(TMessageScript::Question), QStringList{"Файл успешно востановлен, открыть директорию ?"});
    }

    void readerCannotRestoreOpenOrTrash()
    {
        const auto saved = DataModule1->ModuleRights;
        // With the trash right of the module granted, a disabled trash button can come only from
        // the missing right to the deal.
        DataModule1->ModuleRights[12].SendTrash = true;
        auto tab = page<TDealFilesTab>(Deal, 1, false);
        DataModule1->ModuleRights = saved;
        QVERIFY(tab->List->readOnly());
        for (QAction* a : {tab->RestoreButton, tab->OpenLinkButton, tab->TrashButton})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        // Attaching stays open to a reader; uploadStoresTheDealsLinks uploads under the same
        // condition.
        QVERIFY(tab->AttachButton->isEnabled());
        const QString target = dir.filePath(QStringLiteral("нельзя.pdf"));
        script.files = {target};
        tab->View->setFocusedRecord(0);
        // Called directly, past the disabled action, so the method has to refuse by itself. The
        // target is already scripted, and a restore that went ahead would create the file.
        tab->RestoreClick();
        QVERIFY(!QFile::exists(target));
        bool allow = true;
        tab->View->OnEditing(tab->View, tab->View->columnByFieldName(QStringLiteral("FILE_NAME_ATACH")), allow);
        QVERIFY(!allow);
    }

    void folderOfAMissingPath()
    {
        auto tab = page<TDealFilesTab>(Deal, 1, true);
        // Record 0 is file 451, the one file of this deal; the message starts with the folder part
        // of its stored path.
        tab->View->setFocusedRecord(0);
        tab->FolderButton->trigger();
        QCOMPARE(said(TMessageScript::Info), QStringList{"/нет/ Директория не существует либо не доступна."});
    }

    // --- inside the card ---

    void cardFillsItsPages()
    {
        // The deal number is set before the card is shown, as the card loads by it.
        auto card = std::make_unique<Tfrm_DealCard>(nullptr);
        card->DealId = Deal;
        card->resize(1100, 640);
        card->show();
        QCoreApplication::processEvents();
        // Page index, name for messages and pictures, the page and its expected row count. The
        // counts are those of the seed: tasks 101 and 102, document 401, payments 501 and 502,
        // file 451.
        const QList<std::tuple<int, const char*, TDealCardTab*, int>> pages = {
            {2, "tasks", card->findChild<TDealTasksTab*>(), 2},
            {3, "documents", card->findChild<TDealDocumentsTab*>(), 1},
            {4, "money", card->findChild<TDealPaymentsTab*>(), 2},
            {5, "files", card->findChild<TDealFilesTab*>(), 1}};
        for (const auto& [index, name, tab, rows] : pages) {
            QVERIFY(tab);
            card->ShowPage(index);
            QCoreApplication::processEvents();
            QVERIFY2(tab->List->active(), name);
            QCOMPARE(tab->List->recordCount(), rows);
            // Here the card really is on screen, so plain isVisible can tell whether ShowPage
            // brought this page to the front.
            QVERIFY(tab->isVisible());
            testenv::grabTo(card.get(), QStringLiteral("deal_card_tab_") + QLatin1String(name) + QStringLiteral(".png"));
        }
        // the pages' lists are the deal's; a pending payment row is posted on close
        auto* money = card->findChild<TDealPaymentsTab*>();
        QVERIFY(money->List->locate(QStringLiteral("ID_MANY"), 501));
        // The edit is left without a post; reject() has to write it, which the query on payment
        // 501 then confirms.
        money->List->edit();
        money->List->fieldByName(QStringLiteral("DOP_PRIM")).setValue(QStringLiteral("при закрытии"));
        card->reject();
        QVERIFY(card->isHidden());
        QCOMPARE(stored("SELECT DOP_PRIM FROM LIST_MANYS WHERE ID_MANY = 501").toString(), QStringLiteral("при закрытии"));
        QVERIFY2(said(TMessageScript::Info).isEmpty(), qPrintable(said(TMessageScript::Info).join('|')));
    }

    // A card in design mode serves to arrange the layout, so its pages must load no rows and offer
    // no enabled action. The flag has to be set before show().
    void designModeOpensNothing()
    {
        auto card = std::make_unique<Tfrm_DealCard>(nullptr);
        card->DesignMode = true;
        card->show();
        QCoreApplication::processEvents();
        for (TDealCardTab* tab : card->findChildren<TDealCardTab*>()) {
            QVERIFY(!tab->List->active());
            for (QAction* a : tab->findChildren<QAction*>())
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        }
        card->reject();
    }

    // --- pictures ---

    void grabPages()
    {
        // Reported as skipped instead of passed, so a run without pictures can be recognised.
        if (qEnvironmentVariable("TAVRIN_GRAB_DIR").isEmpty())
            QSKIP("TAVRIN_GRAB_DIR not set");
        // The temporary page lives until the end of the full statement, long enough for grab() to
        // use the raw pointer.
        grab(page<TDealTasksTab>(Deal, 1, true).get(), QStringLiteral("deal-tab-tasks"));
        grab(page<TDealDocumentsTab>(Deal, 1, true).get(), QStringLiteral("deal-tab-documents"));
        grab(page<TDealPaymentsTab>(Deal, 1, true).get(), QStringLiteral("deal-tab-payments"));
        grab(page<TDealFilesTab>(Deal, 1, false).get(), QStringLiteral("deal-tab-files-reader"));
    }
};

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is declared in this source and not in a header.
QTEST_MAIN(TestDealCardTabs)
#include "tst_dealcardtabs.moc"
