// The module tabs of both counterparty cards against a real PostgreSQL, logged in as a
// user who may read every counterparty and edit only his own: the status columns stored
// at once while other columns wait, trash and adding by rights, the task rules and the
// task commands' refusals, the deal rule and its question, the goods lines' amounts,
// notes, web-cabinet flags, the files' restore and path change, and a picture of every
// tab of both cards.
#include "FinanceHooks.h"
#include "CompanyCard.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "NewTaskDialogDriver.h"
#include "NewTaskHooks.h"
#include "StockWindowHooks.h"
#include "TaskCardHooks.h"
#include "Tfrm_SoftPhone.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "UserPickerDriver.h"
#include "ado/DataSource.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The same password goes to addUser and to logInStill in initTestCase, so the account that is
// created and the login that follows cannot drift apart.
const QString Password = QStringLiteral("Пароль-1");

// The main window with its picture chooser replaced. ChoosePhotoFile hands back whatever path the
// test put into photoFile, so the add-picture command runs to its end without a file dialog
// waiting for a person.
class TabsTestWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Set before each trigger of tasksAddPicture. pictureAboveTheLimit changes it between two
    // triggers on the same open card.
    QString photoFile;
    QString ChoosePhotoFile() override { return photoFile; }
};

} // namespace

// The tests share one pattern. They put the rows they need into a known state with exec, open a
// real card through withTab, drive it from inside its modal loop while copying what they see into
// locals, and after it has closed compare those locals, the scripted messages, the recorded
// windows and the stored rows. All tests work on the one database seeded in initTestCase, and the
// slots run in the order of declaration, so a test that changes a seeded row either puts it back
// or relies on later tests to reset what they read.
class TestCardTabs : public QObject {
    Q_OBJECT
    TMessageScript script;
    TabsTestWindow* mw = nullptr;
    ado::ConnectionSettings db;
    // The one-row list the card is opened from, and its source. Both are members because
    // OpenCompanyCard receives only a raw pointer to the source; withTab replaces them at each
    // opening.
    std::unique_ptr<ado::Query> list;
    std::unique_ptr<ado::DataSource> source;
    // Holds the pictures and files the tests write; the directory goes when the test object does.
    QTemporaryDir dir;

    // Runs a statement past the card, for seeding and resetting rows. A failure is printed with
    // the first 80 characters of the statement and then rethrown, so a broken seed line can be
    // told from the dozens around it and does not pass unnoticed.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const std::exception& e) {
            qWarning("%s: %s", qPrintable(sql.left(80)), e.what());
            throw;
        }
    }
    // Reads one value straight from the database and not from the card's data sets. An assertion
    // on it therefore shows that a change was really stored and not merely displayed.
    QVariant stored(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }

    // opens the card of counterparty Id, shows the tab and runs Action in it
    bool withTab(int Id, const QString& Name, const std::function<void(TCompanyCard*, TCardTab*)>& Action)
    {
        // A stand-alone query of one constant row, for example SELECT 6 AS ID_COMPANY, plays the
        // part of the list the card is normally opened from. It lets a test open any counterparty
        // by number without steering a real list to it.
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(Id));
        list->open();
        source = std::make_unique<ado::DataSource>(list.get());
        // Stays false when no visible company card ever became the active modal window. withTab
        // then returns false and the caller's QVERIFY fails, instead of the test going on with an
        // action that did not run.
        bool done = false;
        // OpenCompanyCard blocks in the card's modal loop, so code placed after it would run too
        // late. The timer fires inside that loop and is the way to reach the card while it is up.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* card = qobject_cast<TCompanyCard*>(QApplication::activeModalWidget());
            // The first ticks can come before the card exists or while another window is on top;
            // they do nothing and the next tick, 10 ms later, tries again.
            if (!card || !card->isVisible())
                return;
            // Stopped before the action runs. Actions open dialogs with event loops of their own,
            // and a timer still ticking there could find the card again and run the action a
            // second time.
            poll.stop();
            TCardTab* tab = card->Tab(Name);
            // Tab knows the module tabs by their short names, such as "tasks". Pages like
            // cxTabSheet_notes and cxTabSheet_general are found by object name instead, and for
            // them the action receives a null tab, so it must use the card alone.
            if (tab)
                card->cxPageControl1->setCurrentWidget(tab->Page);
            else
                card->cxPageControl1->setCurrentWidget(card->findChild<QWidget*>(Name));
            // A QVERIFY that fails inside the action leaves only the action. The lines below still
            // close the card and withTab still returns true, with the failure already recorded by
            // Qt Test.
            Action(card, tab);
            // A task row left in edit is cancelled before closing, so that a half-made edit is not
            // carried into the closing of the card. The other tabs are not treated this way; tests
            // that leave them in edit cancel for themselves where it matters.
            if (card->Tab(QStringLiteral("tasks"))->List->state() != ado::DataSetState::Browse)
                card->Tab(QStringLiteral("tasks"))->List->cancel();
            // Ends the modal loop, which lets OpenCompanyCard return. Without it the test would
            // hang here.
            card->reject();
            done = true;
        });
        poll.start();
        mw->OpenCompanyCard(source.get());
        return done;
    }
    // a value given to a cell as the grid gives it: into the row, then the posting hook
    static void giveCell(TCompanyCard* c, TCardTab* t, const QString& field, const QVariant& value)
    {
        // The row must be in edit before a field takes a value. The hook is then called directly,
        // as the grid would call it on leaving the cell, so no key or mouse events are needed.
        t->List->edit();
        t->List->fieldByName(field).setValue(value);
        bool post = true;
        c->TabCellPosting(*t, t->View->columnByFieldName(field), post);
        // The hook has to clear the flag, which means it decides about storing by itself and the
        // grid must not post the row afterwards. Being in a static helper, a failure here returns
        // to the action and does not end it.
        QVERIFY(!post);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Cards and dialogs open and close all through the run. With Qt's default, closing the
        // last visible window could ask the application to quit and so end later event loops at
        // once.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        // Number 10 is the owner given to every row the user may edit; the check of CurrentUserId
        // at the end of this method guards that link.
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        exec("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) VALUES (7, 12, 'True', 'True')");
        // Comes after the insert for module 12, so that this row is narrowed too: group 7 keeps
        // its reading rights, loses ALL_EDIT and may edit only what is its own.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = NULL WHERE ID_MANAGER = 10");
        // The second manager exists to own counterparty 6 and its rows. They supply the refusals
        // in the tests below.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        // 1 legal and 2 private: the user's own; 6 another user's
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, PUBLIC_COMPANY) VALUES "
             "(1, 'Ромашка', 10, 1, 'False'), (2, 'Иванов Иван', 10, 2, 'False'), (6, 'Чужая', 11, 1, 'False')");
        // closing states of every list, reference rows of the lookups
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES "
             "(1, 'Новый', 'False'), (3, 'Отправлен', 'False'), (9, 'Закрыт', 'True') "
             "ON CONFLICT (ID_PRIZNAK_DOCUMENT) DO UPDATE SET FINAL = EXCLUDED.FINAL");
        // On a conflict the closing flag is overwritten, because the tests depend on it: state 1
        // must be open and state 9 closing, whatever the fresh database already held under those
        // numbers. The texts of rows already there are left alone.
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES "
             "(1, 'В работе', 'False'), (9, 'Завершен', 'True') "
             "ON CONFLICT (ID_PRIZNAK_PROJECT) DO UPDATE SET FINAL = EXCLUDED.FINAL");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES "
             "(1, 'Черновик', 0), (9, 'Проведен', 1) "
             "ON CONFLICT (ID_STOCK_DOC_STATE) DO UPDATE SET IS_FINAL = EXCLUDED.IS_FINAL");
        // Here only the existence of the numbers matters, so rows already in the database are kept
        // as they are.
        exec("INSERT INTO LIST_STATUS_CONTACT (ID_LIST_STATUS_CONTACT, STATUS_CONTACT) VALUES (1, 'Обычная'), (2, 'Срочная') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_STATUS_DEAL (ID_STATUS_DEAL, STATUS_DEAL) VALUES (1, 'Открыта'), (2, 'Выиграна'), (3, 'Проиграна') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_TYPE_DEAL (ID_TYPE_DEAL, TYPE_DEAL) VALUES (1, 'Продажа') ON CONFLICT DO NOTHING");
        exec("INSERT INTO SUB_PRIZNAK_MANY (ID_SUB_PRIZNAK_MANY, DISCRIPTION_SUB_MANY) VALUES (1, 'Не оплачен'), (2, 'Оплачен') ON CONFLICT DO NOTHING");
        exec("INSERT INTO LIST_SPR_NAPR_MONY (ID_NAPR_MONY, NAPR_MONY) VALUES (1, 'ПРИХОД'), (2, 'РАСХОД') ON CONFLICT DO NOTHING");
        // rows of every tab
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT, ID_PRIZNAK_CONTACT, "
             "ID_LIST_STATUS_CONTACT, PRIMECHANIE) VALUES (101, 1, 10, now(), 1, 1, 'Позвонить'), "
             "(102, 6, 11, now(), 1, 1, 'Чужая'), (103, 2, 10, now(), 1, 1, 'Встреча')");
        // Numbers follow a pattern that holds for most lists: the hundreds tell the list, 201 or
        // 601 being the user's own row at counterparty 1, 202 or 602 the other manager's at
        // counterparty 6, and 203 or 603 one at the private counterparty 2.
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER, ID_STATUS_DEAL, ID_TYPE_DEAL, SUMMA) VALUES "
             "(201, 1, 10, 1, 1, 1000), (202, 6, 11, 1, 1, 50), (203, 2, 10, 2, 1, 10)");
        // All three finish dates lie in the past. Projects 301 and 302 are open and hence overdue,
        // while 303 is in closing state 9; projectColoursAndEmptyList needs the pair 301 and 303
        // to tell the two cases apart.
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY, ID_PRIZNAK_PROJECT, "
             "DATE_FINAL_PROJECT) VALUES (301, 1, 1, '2020-01-01'), (302, 6, 1, '2020-01-01'), (303, 2, 9, '2020-01-01')");
        // The project number takes three forms on purpose: 0, a real project and NULL. A1 and D1
        // carry the 0 that documentProjectNumberByCard reads, and the letters of A1, A2 and B1
        // give cabinetOpenToAllVisible something to filter by.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER, ID_PRIZNZK_DOC, NUMBER_DOC, SUMMA, "
             "ID_LIST_PROJECT_COMPANY) VALUES (401, 1, 10, 1, 'A1', 100, 0), (403, 1, 10, 1, 'A2', 200, 301), "
             "(404, 1, 10, 1, 'B1', 300, NULL), (402, 6, 11, 1, 'C1', 5, NULL), (405, 2, 10, 1, 'D1', 7, 0)");
        // The single goods line belongs to document 401, so the goods grid shows one row for A1
        // and none for D1.
        exec("INSERT INTO LIST_TOVAR_DOC (ID_DOC, TOVAR_DOC, KOL_VO, PRICE, SUMMA) VALUES (401, 'Болт', 10, 2, 20)");
        // Payment 501 goes in direction 1 and 502 in direction 2, the income and expense rows
        // whose colours cellColours compares.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, SUM_RUB, SUM_VALUTA, DATE_MANY, ID_NAPR, "
             "ID_SUB_PRIZNAK_MANY) VALUES (501, 1, 10, 1250.50, 1250.50, '2026-03-14 10:30', 1, 1), "
             "(502, 1, 10, 300, 300, '2026-03-15 00:00', 2, 1), (503, 2, 10, 7, 7, '2026-03-15 00:00', 1, 1)");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER, ID_STOCK_DOC_STATE) VALUES "
             "(601, 1, 10, 1), (602, 6, 11, 1), (603, 2, 10, 1)");
        // Three lines for the amounts: round numbers in 701, a price large enough for rounding to
        // show in 702, and a NULL discount in 703.
        exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, PRIM_TOVAR, QNT, DISCOUNT, "
             "PRICE1_NOT_D) VALUES (701, 601, 'Гайка', 3, 10, 100), (702, 601, 'Станок', 7, 33, 123456789.99), "
             "(703, 601, 'Шайба', 5, NULL, 20), (704, 603, 'Ключ', 1, 0, 15)");
        // The content of file 451 is 16 hex digits, that is 8 bytes, repeated 4096 times: 32768
        // bytes. It holds zero and high bytes as well, so a restore that treated it as text would
        // change it. Its DIR_DOC points to a path that need not exist.
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY, ID_MANAGER_CREATOR, FILE_NAME_ATACH, "
             "DIR_DOC, DOC_STREAM, ID_PRIZNAK_DOCUMENT) VALUES (451, 1, 10, 'договор.pdf', '/нет/договор.pdf', "
             "decode(repeat('0123456789abcdef', 4096), 'hex'), 1), (452, 2, 10, 'скан.jpg', '/нет/скан.jpg', "
             "'\\x00ff'::bytea, 1)");
        // The old note at counterparty 1 was written by the other manager. That separates the
        // author of a note from the owner of the counterparty, which is what decides about
        // deleting it.
        exec("INSERT INTO LIST_PRIM_COMPANY (ID_COMPANY, DATE_PRIM_COMPANY, PRIM_COMPANY, MANAGER_NAME_CREATOR, "
             "MANAGER_NAME_LAST_CHANCH) VALUES (1, '2026-01-01', 'Старое', 'Борис', ''), "
             "(6, '2026-01-01', 'Чужое', 'Борис', ''), (2, '2026-01-02', 'Звонил', 'admin', '')");
        // Only counterparty 1 gets a contact person; invitationOfTheContactPerson uses
        // counterparty 2 as the case without one.
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES (801, 1, 'Петров')");

        // The window hooks are installed before the main window is made and logged in, so the
        // commands fired from the cards open the real windows of these modules.
        counterparties::InstallCompanyCards();
        tasks::InstallNewTaskWindows();
        tasks::InstallTaskCardWindows();
        stock::InstallStockWindows();
        communications::InstallCommunicationWindows();
        mw = testmain::newWindows<TabsTestWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // Every expectation about own and другой rows rests on this number, so a login as anyone
        // else stops the run here and not in a dozen unclear failures.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    void cleanupTestCase()
    {
        list.reset();
        source.reset();
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    // Qt Test calls this before every data row as well as every plain test. Counts of messages and
    // windows therefore refer to one row only, and a test sets up its answers and watched windows
    // after this point.
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        // a task done with none open left offers the next one: the real offer, closed
        testwin::answerNextTaskOffer();
    }

    // --- the status column saves at once, other columns wait ---

    void statusSavesAtOnce_data()
    {
        // One row per tab with a status column: the row to edit, its status column with a new
        // value, and an ordinary column of the same table that must wait for the save button.
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("other");
        QTest::newRow("tasks") << 1 << "tasks" << "LIST_CONTACT_COMPANY" << "ID_CONTACT" << 101
                               << "ID_LIST_STATUS_CONTACT" << 2 << "PRIMECHANIE";
        QTest::newRow("projects") << 1 << "projects" << "LIST_PROJECT_COMPANY" << "ID_LIST_PROJECT_COMPANY" << 301
                                  << "ID_PRIZNAK_PROJECT" << 9 << "PRIM_PROJECT_COMPANY";
        QTest::newRow("documents") << 1 << "documents" << "LIST_DOCUMENTS" << "ID_DOC" << 401 << "ID_PRIZNZK_DOC" << 3
                                   << "PRIM_DOC";
        QTest::newRow("files") << 1 << "files" << "LIST_ATACH_DOCUMENTS" << "ID_LIST_ATACH_DOC" << 451
                               << "ID_PRIZNAK_DOCUMENT" << 3 << "PRIM_ATTACH_DOC";
        // Payments are tried on the private counterparty, so the rule is exercised on the second
        // card as well.
        QTest::newRow("payments, private card") << 2 << "payments" << "LIST_MANYS" << "ID_MANY" << 503
                                                << "ID_SUB_PRIZNAK_MANY" << 2 << "DOP_PRIM";
        QTest::newRow("stock") << 1 << "stock" << "LIST_STOCK_DOC" << "ID_LIST_STOCK_DOC" << 601
                               << "ID_STOCK_DOC_STATE" << 9 << "COMMENT";
    }
    void statusSavesAtOnce()
    {
        QFETCH(int, company);
        QFETCH(QString, tab);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, status);
        QFETCH(int, value);
        QFETCH(QString, other);
        // The starting values are the failing ones: if the action leaves early, both button checks
        // fail instead of passing by accident.
        bool saveAfterStatus = true, saveAfterOther = false;
        int focusedAfter = 0;
        QVERIFY(withTab(company, tab, [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(t->List->locate(key, row));
            // For the row "tasks" this gives task 101 the status 2 in place of 1. The save button
            // must be off right after it, since nothing is left to store.
            giveCell(c, t, status, value);
            saveAfterStatus = t->SaveButton->isEnabled();
            // Read after the status was stored, which reloads the list. If the list went back to
            // its first row, the next value would land in a different record.
            focusedAfter = t->List->fieldByName(key).asInteger();
            giveCell(c, t, other, QStringLiteral("ждет"));
            saveAfterOther = t->SaveButton->isEnabled();
            // Throws away the waiting text. The last check then shows that it had not reached the
            // table together with the status.
            t->List->cancel();
        }));
        QVERIFY(!saveAfterStatus);
        QVERIFY(saveAfterOther);
        QCOMPARE(focusedAfter, row);   // the refresh keeps the row
        // Column and table names are put in by arg as they come from the data rows; the value is
        // compared as a number, for example 2 for LIST_CONTACT_COMPANY.ID_LIST_STATUS_CONTACT.
        QCOMPARE(stored(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(status, table, key).arg(row)).toInt(), value);
        QVERIFY(stored(QStringLiteral("SELECT coalesce(%1, '') FROM %2 WHERE %3 = %4").arg(other, table, key).arg(row))
                    .toString() != QLatin1String("ждет"));
    }

    // --- trash and adding by rights ---

    void trashDisabledWithoutRight_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("module");
        // The second number is the index into ModuleRights. Documents and files share 4, so one
        // right governs both tabs.
        for (auto [tab, module] : {std::pair{"tasks", 2}, std::pair{"projects", 3}, std::pair{"documents", 4},
                                   std::pair{"files", 4}, std::pair{"deals", 20}, std::pair{"payments", 5},
                                   std::pair{"stock", 6}})
            QTest::newRow(tab) << QString::fromLatin1(tab) << module;
    }
    void trashDisabledWithoutRight()
    {
        QFETCH(QString, tab);
        QFETCH(int, module);
        // A full copy of the rights, because they are global and the same login serves the
        // following tests. The change is made before the card opens, as the state of the trash
        // button is read straight after opening.
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[module].SendTrash = false;
        // A yes that nobody should ask for. If the Delete key got through to a confirmation, the
        // answer would be used up and the count at the end would be 0.
        script.answers = {true};
        bool enabled = true;
        QVERIFY(withTab(1, tab, [&](TCompanyCard* c, TCardTab* t) {
            enabled = t->TrashButton->isEnabled();
            t->View->setFocusedRowIndex(0);
            // The key handler is called directly, past the disabled button, so the test proves
            // that the keyboard is closed as a second way to the trash.
            c->TabKeyDown(*t, Qt::Key_Delete);
        }));
        DataModule1->ModuleRights = saved;
        QVERIFY(!enabled);
        QVERIFY(script.said.empty());
        QCOMPARE(script.answers.size(), size_t(1));   // nothing asked
    }

    void trashRefusedWithoutEditRight()
    {
        const auto saved = DataModule1->ModuleRights;
        // The trash right is granted, so the refusal can come only from the edit right: deal 202
        // belongs to manager 11. A yes is ready as well, so a refusal cannot be mistaken for a
        // declined question.
        DataModule1->ModuleRights[20].SendTrash = true;
        script.answers = {true};
        QVERIFY(withTab(6, QStringLiteral("deals"), [&](TCompanyCard*, TCardTab* t) {
            t->View->setFocusedRowIndex(0);
            t->TrashButton->trigger();
        }));
        DataModule1->ModuleRights = saved;
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас недостаточно прав на редактирование данной позиции."});
        // An untouched deal may hold NULL in TRASH, which counts as 0 here.
        QCOMPARE(stored("SELECT coalesce(TRASH, 0) FROM LIST_DEAL WHERE ID_DEAL = 202").toInt(), 0);
    }

    void insertUnderBlockAddButton_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("module");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("window");
        // An empty window name stands for "nothing may open". The allowed payments row shows that
        // the Insert key does work when the right is not blocked, without which the two blocked
        // rows would prove little.
        QTest::newRow("payments blocked") << "payments" << 5 << true << "";
        QTest::newRow("payments allowed") << "payments" << 5 << false << "Tfrm_InsertMany";
        QTest::newRow("stock blocked") << "stock" << 6 << true << "";
    }
    void insertUnderBlockAddButton()
    {
        QFETCH(QString, tab);
        QFETCH(int, module);
        QFETCH(bool, blocked);
        QFETCH(QString, window);
        // the real new-payment card (its type chooser closed), read while it is up
        finance::InstallFinanceWindows();
        // Watched without a handler, this window is simply closed, so the payment card behind it
        // can come up.
        testwin::watch(QStringLiteral("Tfrm_SetTipMony"));
        QList<bool> companyButtonsHidden;
        QString companyShown;
        // The handler runs while the card is open, since the editor's buttons and text are gone
        // once it has closed. Opened from a counterparty's tab, the card must show that
        // counterparty and hide both buttons of its editor, so that another cannot be chosen.
        testwin::watch(QStringLiteral("Tfrm_InsertMany"), [&](QDialog* w) {
            QWidget* editor = w->findChild<QWidget*>(QStringLiteral("cxDBButtonEdit1"));
            for (int i : {0, 1})
                companyButtonsHidden << EditorButtonOf(editor, i)->isHidden();
            companyShown = editor->findChild<QLineEdit*>()->text();
        });
        const auto saved = DataModule1->ModuleRights;
        DataModule1->ModuleRights[module].BlockAddButton = blocked;
        // Starts as the opposite of the expected value, so an action that did not run cannot pass.
        bool addEnabled = !blocked;
        QVERIFY(withTab(1, tab, [&](TCompanyCard* c, TCardTab* t) {
            addEnabled = t->AddButton->isEnabled();
            // Goes to the key handler and not through the button, so the block must hold for the
            // keyboard too.
            c->TabKeyDown(*t, Qt::Key_Insert);
        }));
        DataModule1->ModuleRights = saved;
        QCOMPARE(addEnabled, !blocked);
        if (window.isEmpty()) {
            // The list of all recorded windows must be empty, the type chooser included. The
            // blocked key may not begin the sequence at all, nor explain itself with a message.
            QVERIFY(testwin::records().isEmpty());
            QVERIFY(script.said.empty());
            return;
        }
        const QList<testwin::Record> shown = testwin::recordsOf(window);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().fields.value("CallerKind").toInt(), 2);
        QCOMPARE(companyButtonsHidden, (QList<bool>{true, true}));
        QCOMPARE(companyShown, stored("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 1").toString());
    }

    // --- tasks ---

    void taskCompletedFromTheTab_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // Two ways to finish a task: choosing state 2, or writing a result. The second row sets
        // only the text, yet the test expects state 2 and an execution date from it as well.
        QTest::newRow("state") << "ID_PRIZNAK_CONTACT" << QVariant(2);
        QTest::newRow("result") << "REZULTAT_CONTACT" << QVariant(QStringLiteral("Договорились"));
    }
    void taskCompletedFromTheTab()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        // Taken back to an open task with no date and no result, because the first data row leaves
        // the task finished and the second would then pass without doing anything.
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 1, DATE_EXECUTION = NULL, REZULTAT_CONTACT = NULL "
             "WHERE ID_CONTACT = 101");
        // Spare refusals for questions that finishing a task may raise, so none of them waits for
        // a person.
        script.answers = {false, false, false};
        QVERIFY(withTab(1, QStringLiteral("tasks"), [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(t->List->locate(QStringLiteral("ID_CONTACT"), 101));
            t->List->edit();
            t->List->fieldByName(field).setValue(value);
            // Enter in the cell editor is what stores the row here; setting the field alone leaves
            // it in edit.
            c->TabEditKeyDown(*t, Qt::Key_Return);
        }));
        QCOMPARE(stored("SELECT ID_PRIZNAK_CONTACT FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").toInt(), 2);
        QVERIFY(!stored("SELECT DATE_EXECUTION FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 101").isNull());
    }

    void taskCardAlreadyOpen()
    {
        testwin::watch(QStringLiteral("Tfrm_TaskDescript"));
        QVERIFY(withTab(1, QStringLiteral("tasks"), [&](TCompanyCard* c, TCardTab* t) {
            // The flag is set by hand to imitate an open task card, which is simpler than keeping
            // a real one up inside the modal loop. It is cleared again before withTab closes the
            // company card.
            c->TaskCardIsOpen = true;
            t->OpenButton->trigger();
            c->TaskCardIsOpen = false;
        }));
        QVERIFY(testwin::recordsOf(QStringLiteral("Tfrm_TaskDescript")).isEmpty());
        QCOMPARE(said(TMessageScript::Info).size(), 1);
        // Only the beginning is compared, since the message goes on after this sentence.
        QVERIFY(said(TMessageScript::Info).first().startsWith(
            QStringLiteral("ВНИМАНИЕ карточка задачи уже открыта и не может быть открыта дважды.")));
    }

    void rescheduleAndReassign_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("checkBox");
        QTest::addColumn<bool>("opened");
        // Counterparty 1 supplies task 101, the user's own, and counterparty 6 task 102 of the
        // other manager. The command column holds the object name of the tab's QAction.
        QTest::newRow("reschedule own") << 1 << "tasksReschedule" << "Tfrm_PerenosContact" << "CheckBox_check_company" << true;
        QTest::newRow("reschedule another's") << 6 << "tasksReschedule" << "Tfrm_PerenosContact" << "CheckBox_check_company" << false;
        QTest::newRow("reassign own") << 1 << "tasksReassign" << "Tfrm_SelectUserToContact" << "CheckBox_check_contact" << true;
        QTest::newRow("reassign another's") << 6 << "tasksReassign" << "Tfrm_SelectUserToContact" << "CheckBox_check_contact" << false;
    }
    void rescheduleAndReassign()
    {
        QFETCH(int, company);
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, checkBox);
        QFETCH(bool, opened);
        // the real reschedule dialog or user picker, closed unused
        testwin::answerUserPicker();
        testwin::watch(window);
        QVERIFY(withTab(company, QStringLiteral("tasks"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(command)->trigger();
        }));
        const QList<testwin::Record> shown = testwin::recordsOf(window);
        // The refusal must come before the window: a dialog that opened and refused only on saving
        // would fail here.
        if (!opened) {
            QVERIFY(shown.isEmpty());
            QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас нету прав на редактирование данного контакта!"});
            return;
        }
        QCOMPARE(shown.size(), 1);
        // The window is opened for one task, so the box that concerns more than this task has to
        // be hidden.
        QVERIFY(shown.first().hidden.contains(checkBox));
        // The two windows keep the task number under different names, TaskId in the reschedule
        // dialog and ContactId in the picker, hence the choice by window.
        QCOMPARE(shown.first().fields.value(window == QLatin1String("Tfrm_PerenosContact") ? "TaskId" : "ContactId").toInt(), 101);
    }

    void newTaskAgainWhileAsked()
    {
        // the real task dialog: a task added done after every open one, the next-task offer
        // answered "Добавить следующую задачу", and the dialog opened again closed unused
        int opened = 0;
        exec("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок') ON CONFLICT DO NOTHING");
        testwin::answerTaskTypePicker();
        // Replaces the plain closing of the offer set in init: here the offer is accepted, which
        // brings the task dialog up again.
        testwin::answerNextTaskOffer(true);
        // Only the first opening adds a task. If the second added one too, the accepted offer
        // would return after it and the dialogs would go on without end.
        testwin::watch(QStringLiteral("Tfrm_InsertContact"), [&opened](QDialog* w) {
            // The date far in the future places the task after every open one, and it serves the
            // DELETE below as the mark of rows made by this test.
            if (++opened == 1)
                testwin::addDoneTask(w, QStringLiteral("Позвонить"), QDate(2099, 1, 10));
        });
        // Counted beforehand rather than fixed, so the test does not depend on how many tasks the
        // earlier ones left.
        const int tasks = stored("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 1").toInt();
        QVERIFY(withTab(1, QStringLiteral("tasks"), [&](TCompanyCard*, TCardTab* t) { t->AddButton->trigger(); }));
        QCOMPARE(opened, 2);
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InsertContact"));
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown.first().fields.value("RefreshCallerTasks").toBool());
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_SelectTipRun_Task")).size(), 1);
        QCOMPARE(stored("SELECT count(*) FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 1").toInt(), tasks + 1);
        // Puts counterparty 1 back to its seeded tasks, so the added one does not turn up in later
        // tests or pictures.
        exec("DELETE FROM LIST_CONTACT_COMPANY WHERE ID_COMPANY = 1 AND DATA_CONTACT >= '2099-01-01'");
        // nothing was edited: nothing was asked
        QCOMPARE(said(TMessageScript::Question), QStringList());
    }

    // "Сохранить изменения в текущей задаче ?" only while a task row holds an edit
    void newTaskAsksOnlyAboutAnEdit()
    {
        // the real task dialog, closed unused
        testwin::answerTaskTypePicker();
        testwin::watch(QStringLiteral("Tfrm_InsertContact"));
        // One answer for the one question expected. The no gives up saving, but the task dialog
        // must still open, which is why two openings are counted at the end.
        script.answers = {false};
        QVERIFY(withTab(1, QStringLiteral("tasks"), [&](TCompanyCard*, TCardTab* t) {
            // The button is on although nothing was edited, so it cannot serve as the sign of an
            // unsaved task. The card has to go by the state of the data set, as the two triggers
            // below show: first in browse, then after edit().
            QVERIFY(t->SaveButton->isEnabled());   // on from the card's opening
            t->AddButton->trigger();
            QCOMPARE(said(TMessageScript::Question), QStringList());
            t->List->edit();
            t->AddButton->trigger();
            // Leaves the edit opened above, so the card closes from browse state.
            t->List->cancel();
        }));
        QCOMPARE(said(TMessageScript::Question), QStringList{"Сохранить изменения в текущей задаче ?"});
        QCOMPARE(testwin::recordsOf(QStringLiteral("Tfrm_InsertContact")).size(), 2);
    }

    void pictureAboveTheLimit()
    {
        // The limit is lowered to 1 MB so that a modest picture exceeds it, and is set to 100 once
        // the card has closed.
        testenv::writeSystemValue(QStringLiteral("SOFTWARE\\Quillary CRM\\Attachments"), QStringLiteral("MaxFileSizeMB"), 1);
        const QString big = dir.filePath(QStringLiteral("big.jpg"));
        // The colours change from pixel to pixel, since an even surface would compress to a few
        // kilobytes. With 1200 x 1200 pixels at quality 100 the file must exceed 1024 * 1024
        // bytes, and the test checks this before relying on it.
        QImage picture(1200, 1200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13) % 256, (x * y) % 256));
        QVERIFY(picture.save(big, "JPG", 100));
        QVERIFY(QFileInfo(big).size() > 1024 * 1024);
        const QString small = dir.filePath(QStringLiteral("small.jpg"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(small, "JPG"));
        int countAfter = -1;
        QVERIFY(withTab(1, QStringLiteral("tasks"), [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(t->List->locate(QStringLiteral("ID_CONTACT"), 101));
            // The large picture goes first: its refusal must neither store anything nor keep the
            // small one from being added straight after it on the same card.
            mw->photoFile = big;
            c->findChild<QAction*>(QStringLiteral("tasksAddPicture"))->trigger();
            mw->photoFile = small;
            c->findChild<QAction*>(QStringLiteral("tasksAddPicture"))->trigger();
            // Read from the card's own counter while it is open. The value 1 shows that the
            // counter was refreshed after the small picture and did not count the refused one.
            countAfter = c->ADOQuery_select_count_foto->fieldByName(QStringLiteral("COUNT_FOTO")).asInteger();
        }));
        testenv::writeSystemValue(QStringLiteral("SOFTWARE\\Quillary CRM\\Attachments"), QStringLiteral("MaxFileSizeMB"), 100);
        QCOMPARE(said(TMessageScript::Plain),
                 QStringList{"Ошибка добавления размер файла больше допустимого (1 МБ)."});
        QCOMPARE(stored("SELECT count(*) FROM LIST_IMAGES_CONTACT WHERE ID_CONTACT = 101").toInt(), 1);
        QCOMPARE(countAfter, 1);
        exec("DELETE FROM LIST_IMAGES_CONTACT");
    }

    // --- deals ---

    void dealStateQuestion_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("finished");
        // With yes, state 2 is stored and the finish date becomes today; with no, the card and the
        // table both return to state 1 and the date stays empty.
        QTest::newRow("yes stores and stamps") << true << 2 << true;
        QTest::newRow("no restores") << false << 1 << false;
    }
    void dealStateQuestion()
    {
        QFETCH(bool, answer);
        QFETCH(int, state);
        QFETCH(bool, finished);
        // The yes row leaves deal 201 in state 2 with a finish date; without this reset the no row
        // would have nothing to restore.
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 1, DATE_FINISH = NULL WHERE ID_DEAL = 201");
        script.answers = {answer};
        int shownState = 0;
        QVERIFY(withTab(1, QStringLiteral("deals"), [&](TCompanyCard* c, TCardTab* t) {
            giveCell(c, t, QStringLiteral("ID_STATUS_DEAL"), 2);
            // Read while the card is still open, because a refusal must also bring back the old
            // value on the screen, not only leave the table alone.
            shownState = t->List->fieldByName(QStringLiteral("ID_STATUS_DEAL")).asInteger();
        }));
        QCOMPARE(said(TMessageScript::Question),
                 QStringList{"Был использован скроллинг выпадающего списка значений ключевого поля. Сохранить "
                             "произведенные изменения в строке ?"});
        QCOMPARE(shownState, state);
        QCOMPARE(stored("SELECT ID_STATUS_DEAL FROM LIST_DEAL WHERE ID_DEAL = 201").toInt(), state);
        // A NULL date converts to an invalid QDate, which equals QDate(), so one comparison serves
        // both answers.
        QCOMPARE(stored("SELECT DATE_FINISH::date FROM LIST_DEAL WHERE ID_DEAL = 201").toDate(),
                 finished ? QDate::currentDate() : QDate());
    }

    void dealEnterSaves()
    {
        QVERIFY(withTab(1, QStringLiteral("deals"), [&](TCompanyCard* c, TCardTab* t) {
            // NOTE is an ordinary column, so the value waits and the save button comes on. Enter
            // must then store it and turn the button off again.
            giveCell(c, t, QStringLiteral("NOTE"), QStringLiteral("через Enter"));
            QVERIFY(t->SaveButton->isEnabled());
            c->TabKeyDown(*t, Qt::Key_Return);
            QVERIFY(!t->SaveButton->isEnabled());
        }));
        QCOMPARE(stored("SELECT NOTE FROM LIST_DEAL WHERE ID_DEAL = 201").toString(), QStringLiteral("через Enter"));
        QVERIFY(testwin::records().isEmpty());   // Enter never opens the card here
    }

    void dealHandOver()
    {
        // the real user picker, closed unused
        testwin::answerUserPicker();
        QVERIFY(withTab(1, QStringLiteral("deals"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("dealsHandOver"))->trigger();
        }));
        // The same command on a deal of the other manager. The picker must have opened once in
        // total, for deal 201, and the only message must be the refusal for this second card.
        QVERIFY(withTab(6, QStringLiteral("deals"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("dealsHandOver"))->trigger();
        }));
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_SelectUserToContact"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().fields.value("Mode").toInt(), 20);
        QCOMPARE(shown.first().fields.value("DealId").toInt(), 201);
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас нету прав на редактирование данной сделки!"});
    }

    // --- stock goods lines ---

    void stockLineAmounts_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("sum");
        // Traced: 10 % off 100 leaves 90.00, the discount is 10 for each of 3 pieces, 30.00, and
        // the sum is 3 x 90.00 = 270.00.
        QTest::newRow("100 at 10 % x 3") << 701 << "90.00" << "30.00" << "270.00";
        // Shows that rounding comes before multiplying. 123456789.99 less 33 % is 82716049.2933,
        // rounded to 82716049.29, and times 7 gives 579012345.03; multiplying first would end in
        // .05. The discount likewise is 40740740.70 x 7 = 285185184.90 and not .88.
        QTest::newRow("7 x 123456789.99 at 33 %") << 702 << "82716049.29" << "285185184.90" << "579012345.03";
        QTest::newRow("no discount reads as 0") << 703 << "20.00" << "0.00" << "100.00";
    }
    void stockLineAmounts()
    {
        QFETCH(int, line);
        QFETCH(QString, price);
        QFETCH(QString, discount);
        QFETCH(QString, sum);
        QStringList amounts;
        QVERIFY(withTab(1, QStringLiteral("stock"), [&](TCompanyCard* c, TCardTab*) {
            ado::Query* lines = c->ADOQueryStockDocTovar;
            QVERIFY(lines->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), line));
            // Compared as text from Decimal with two places, so no binary floating-point error can
            // blur the last digit.
            for (const char* f : {"ITOG_PRICE", "ITOG_DISCOUNT", "SUMMA"})
                amounts << lines->fieldByName(QLatin1String(f)).value().value<ado::Decimal>().toString(2);
        }));
        QCOMPARE(amounts, (QStringList{price, discount, sum}));
    }

    void stockLineDiscountThenEnter()
    {
        // the real discount list: "Половина" picked
        exec("DELETE FROM LIST_DESCAUNT_TOVAR; INSERT INTO LIST_DESCAUNT_TOVAR (DESCAUNT_TOVAR_NAME, DESCAUNT_TOVAR) "
             "VALUES ('Малая', 5), ('Половина', 50)");
        // Chooses by name; the list was emptied before the two rows were added, so exactly one
        // entry bears it.
        testwin::pickInList(QStringLiteral("Tfrm_ListDescauntTovar"), QStringLiteral("Половина"));
        QString before;
        QVERIFY(withTab(1, QStringLiteral("stock"), [&](TCompanyCard* c, TCardTab*) {
            ado::Query* lines = c->ADOQueryStockDocTovar;
            QVERIFY(lines->locate(QStringLiteral("ID_LIST_STOCK_DOC_TOVAR"), 701));
            c->StockLineDiscountClick();
            // Half off 100 is 50.00, times 3 gives 150.00. The amount must follow the chosen
            // discount at once, while the line is still unsaved in edit; only the Enter below
            // stores it.
            before = lines->fieldByName(QStringLiteral("SUMMA")).value().value<ado::Decimal>().toString(2);
            QCOMPARE(lines->state(), ado::DataSetState::Edit);
            c->GridStockDocTovarView->OnEditKeyDown(c->GridStockDocTovarView, nullptr, Qt::Key_Return);
        }));
        QCOMPARE(before, QStringLiteral("150.00"));
        QCOMPARE(stored("SELECT DISCOUNT FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = 701").toInt(), 50);
        exec("UPDATE LIST_STOCK_DOC_TOVAR SET DISCOUNT = 10, DISCOUNT_NAME = NULL WHERE ID_LIST_STOCK_DOC_TOVAR = 701");
    }

    void stockLineGuardByItsDocument()
    {
        // Both start at the value that fails the test. allowed is also the in-out argument of the
        // grid's event: it goes in as true and the hook has to turn it to false.
        bool allowed = true, note = false;
        QVERIFY(withTab(6, QStringLiteral("stock"), [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(c->GridStockDocTovarView->OnEditing);
            // Document 602 has no goods lines in the seed, so one is put in while the card is
            // open, and the refresh is needed for the card to see it. The line has no owner of its
            // own; the refusal follows from its document, which belongs to manager 11.
            exec("INSERT INTO LIST_STOCK_DOC_TOVAR (ID_LIST_STOCK_DOC_TOVAR, ID_LIST_STOCK_DOC, QNT) VALUES (799, 602, 1)");
            t->RefreshButton->trigger();
            c->GridStockDocTovarView->OnEditing(c->GridStockDocTovarView, nullptr, allowed);
            note = t->ReadOnlyNote->isVisible();
        }));
        exec("DELETE FROM LIST_STOCK_DOC_TOVAR WHERE ID_LIST_STOCK_DOC_TOVAR = 799");
        QVERIFY(!allowed);
        QVERIFY(note);
    }

    // --- notes ---

    void notesAddEditDelete()
    {
        script.answers = {true};
        // A text that is not empty to begin with, so the later check passes only if the box really
        // was cleared after adding.
        QString boxAfter = QStringLiteral("x");
        QString focused;
        QVERIFY(withTab(1, QStringLiteral("cxTabSheet_notes"), [&](TCompanyCard* c, TCardTab*) {
            c->MemoNewNote->setPlainText(QStringLiteral("Новая заметка"));
            c->NotesAdd->trigger();
            boxAfter = c->MemoNewNote->toPlainText();
            // After adding, the list must stand on the new note. The edit that follows depends on
            // this too, as it changes the current row without searching for it.
            focused = c->ADOQuery_SELECT_PRIM_COMPANY->fieldByName(QStringLiteral("PRIM_COMPANY")).asString();
            // edited and stored by Enter: the stamp
            ado::Query* notes = c->ADOQuery_SELECT_PRIM_COMPANY;
            notes->edit();
            notes->fieldByName(QStringLiteral("PRIM_COMPANY")).setValue(QStringLiteral("Исправлено"));
            c->Grid_LIST_PRIM_COMPANYDBBandedTableView1->OnEditKeyDown(c->Grid_LIST_PRIM_COMPANYDBBandedTableView1,
                                                                       nullptr, Qt::Key_Return);
            // another user's note on one's own counterparty may be deleted
            QVERIFY(notes->locate(QStringLiteral("PRIM_COMPANY"), QStringLiteral("Старое")));
            c->findChild<QAction*>(QStringLiteral("NotesDelete"))->trigger();
        }));
        QVERIFY(boxAfter.isEmpty());
        QCOMPARE(focused, QStringLiteral("Новая заметка"));
        const QString user = frm_ConectWindow->CurrentUserName;
        // The creator must still be the user after the text was changed; editing adds to the
        // second name column only.
        QCOMPARE(stored("SELECT MANAGER_NAME_CREATOR FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'Исправлено'").toString(),
                 user);
        const QString stamp =
            stored("SELECT MANAGER_NAME_LAST_CHANCH FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'Исправлено'").toString();
        // The stamp is some text, a space and the user's name. The length check asks for at least
        // 10 characters before that space, so a name alone is not enough, and the format of that
        // text is left open.
        QVERIFY2(stamp.endsWith(QLatin1Char(' ') + user) && stamp.size() > user.size() + 10, qPrintable(stamp));
        // One question for the deletion. Adding and editing must not have asked anything.
        QCOMPARE(said(TMessageScript::Question), QStringList{"Удалить запись ?"});
        QCOMPARE(stored("SELECT count(*) FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'Старое'").toInt(), 0);
    }

    void notesAddStampEmpty()
    {
        QVERIFY(withTab(2, QStringLiteral("cxTabSheet_notes"), [&](TCompanyCard* c, TCardTab*) {
            c->MemoNewNote->setPlainText(QStringLiteral("У частного лица"));
            c->NotesAdd->trigger();
        }));
        // A new note has no last editor. NULL and an empty text are both accepted, since either
        // one arrives as an empty QString.
        QCOMPARE(stored("SELECT MANAGER_NAME_LAST_CHANCH FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'У частного лица'").toString(),
                 QString());
        QCOMPARE(stored("SELECT MANAGER_NAME_CREATOR FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'У частного лица'").toString(),
                 frm_ConectWindow->CurrentUserName);
    }

    void notesBlankRefused()
    {
        const int before = stored("SELECT count(*) FROM LIST_PRIM_COMPANY").toInt();
        QVERIFY(withTab(1, QStringLiteral("cxTabSheet_notes"), [&](TCompanyCard* c, TCardTab*) {
            // Spaces and a line break only: the text must be trimmed before it is judged, or this
            // would be stored as a note.
            c->MemoNewNote->setPlainText(QStringLiteral("  \n "));
            c->NotesAdd->trigger();
        }));
        QCOMPARE(stored("SELECT count(*) FROM LIST_PRIM_COMPANY").toInt(), before);
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Не удалось добавить примечание: текст примечания пуст."});
    }

    void notesDeleteRefusedOnAnothersCounterparty()
    {
        // A yes is prepared so that, should the right not be checked, the deletion would go
        // through and the last count would show it. The refusal concerns the counterparty and not
        // the note's author.
        script.answers = {true};
        QVERIFY(withTab(6, QStringLiteral("cxTabSheet_notes"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("NotesDelete"))->trigger();
        }));
        QCOMPARE(said(TMessageScript::Info), QStringList{"У Вас недостаточно прав на редактирование данной позиции."});
        QCOMPARE(stored("SELECT count(*) FROM LIST_PRIM_COMPANY WHERE PRIM_COMPANY = 'Чужое'").toInt(), 1);
    }

    // --- web-cabinet access ---

    void cabinetOpenToAllVisible()
    {
        // Cleared so that the list of flagged numbers below contains only what this command has
        // set.
        exec("UPDATE LIST_DOCUMENTS SET AllowCabinet = NULL");
        QVERIFY(withTab(1, QStringLiteral("documents"), [&](TCompanyCard* c, TCardTab* t) {
            // the grid shows only the numbers beginning with A
            t->View->setFilterRowText(t->View->columnByFieldName(QStringLiteral("NUMBER_DOC")), QStringLiteral("A"));
            // Confirms that the filter works before the command runs: A1 and A2 stay and B1 is
            // hidden. The command must follow the rows shown and not all rows loaded, so B1 has to
            // remain unflagged.
            QCOMPARE(t->View->rowCount(), 2);
            c->findChild<QAction*>(QStringLiteral("documentsCabinetOpenAll"))->trigger();
        }));
        // The WHERE clause drops both false and NULL, so an untouched document does not appear in
        // the result.
        QCOMPARE(stored("SELECT string_agg(NUMBER_DOC, ',' ORDER BY NUMBER_DOC) FROM LIST_DOCUMENTS WHERE AllowCabinet").toString(),
                 QStringLiteral("A1,A2"));
        // rows the user may not edit are passed over, silently
        QVERIFY(withTab(6, QStringLiteral("documents"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("documentsCabinetOpenAll"))->trigger();
        }));
        // Document 402 belongs to the other manager. The bulk command skips it without a message,
        // unlike the commands on a single row, which refuse aloud.
        QVERIFY(!stored("SELECT coalesce(AllowCabinet, false) FROM LIST_DOCUMENTS WHERE ID_DOC = 402").toBool());
        QVERIFY(script.said.empty());
    }

    void cabinetOneRowAndEmptyGrid()
    {
        exec("UPDATE LIST_MANYS SET AllowCabinet = NULL");
        QVERIFY(withTab(1, QStringLiteral("payments"), [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(t->List->locate(QStringLiteral("ID_MANY"), 502));
            // locate moves the data set, and this line takes the grid's focus to the same record,
            // so the command finds 502 whichever of the two it goes by.
            t->View->setFocusedRecord(t->List->recNo());
            c->findChild<QAction*>(QStringLiteral("paymentsCabinetOpen"))->trigger();
        }));
        QCOMPARE(stored("SELECT string_agg(ID_MANY::text, ',') FROM LIST_MANYS WHERE AllowCabinet").toString(),
                 QStringLiteral("502"));
        exec("UPDATE LIST_PROJECT_COMPANY SET AllowCabinet = NULL");
        QVERIFY(withTab(2, QStringLiteral("files"), [&](TCompanyCard*, TCardTab* t) {
            t->List->close();   // nothing listed
            // Adds a condition that no row meets to the tab's own query, which gives an open but
            // empty list. The query is closed first, as the changed text takes effect on the next
            // opening.
            t->List->SQL().add(QStringLiteral(" AND 1 = 0"));
            t->List->open();
            // Taken by position, the third entry of the menu. With no rows it must neither set a
            // flag nor say anything.
            t->CabinetMenu->actions().at(2)->trigger();
        }));
        QCOMPARE(stored("SELECT count(*) FROM LIST_ATACH_DOCUMENTS WHERE AllowCabinet").toInt(), 0);
        QVERIFY(script.said.empty());
    }

    void invitationOfTheContactPerson()
    {
        testwin::watch(QStringLiteral("Tfrm_InviteToDashboard"));
        QVERIFY(withTab(1, QStringLiteral("cxTabSheet_general"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("ContactManInvite"))->trigger();
        }));
        // Without a contact person the command must open nothing, which is why a single window is
        // expected from the two cards.
        QVERIFY(withTab(2, QStringLiteral("cxTabSheet_general"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("ContactManInvite"))->trigger();   // no contact person
        }));
        const QList<testwin::Record> shown = testwin::recordsOf(QStringLiteral("Tfrm_InviteToDashboard"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().fields.value("ContactManId").toInt(), 801);
    }

    // --- files ---

    void fileRestoreAndPathChange()
    {
        const QString target = dir.filePath(QStringLiteral("восстановлен.pdf"));
        const QString other = dir.filePath(QStringLiteral("другой.pdf"));
        // A real file with different content. If the path change also loaded the new file, the
        // stored bytes would no longer match the seed.
        QFile o(other);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("другой файл");
        o.close();
        // The paths are handed to the file choosers in the order in which the commands ask: first
        // where to restore to, then the new path. Swapping them would write the restored file over
        // the other one.
        script.files = {target, other};
        script.answers = {false};
        QVERIFY(withTab(1, QStringLiteral("files"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("filesRestore"))->trigger();
            c->FilePathClick();
        }));
        // Checked first and with its texts printed, because a message from either command explains
        // a failure better than the differing hashes below.
        QVERIFY2(said(TMessageScript::Info).isEmpty(), qPrintable(said(TMessageScript::Info).join('|')));
        QFile restored(target);
        QVERIFY(restored.open(QIODevice::ReadOnly));
        // Content is compared by hash, computed by Qt over the restored file and by PostgreSQL
        // over the stored column, so a failure prints two short strings and not 32768 bytes.
        const QByteArray digest = QCryptographicHash::hash(restored.readAll(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(QString::fromLatin1(digest),
                 stored("SELECT encode(sha256(DOC_STREAM), 'hex') FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 451").toString());
        QCOMPARE(stored("SELECT DIR_DOC FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 451").toString(), other);
        // After the path change, DOC_STREAM must still equal the seeded bytes, built here anew by
        // the same expression as in initTestCase: only DIR_DOC has moved.
        QCOMPARE(stored("SELECT encode(sha256(DOC_STREAM), 'hex') FROM LIST_ATACH_DOCUMENTS WHERE ID_LIST_ATACH_DOC = 451").toString(),
                 stored("SELECT encode(sha256(decode(repeat('0123456789abcdef', 4096), 'hex')), 'hex')").toString());
        exec("UPDATE LIST_ATACH_DOCUMENTS SET DIR_DOC = '/нет/договор.pdf' WHERE ID_LIST_ATACH_DOC = 451");
    }

    // --- projects and documents ---

    void projectParameterStamps()
    {
        exec("INSERT INTO LIST_PROPERTIES_PROGECT_COMPANY (ID_LIST_PROPERTIES_PROGECT_COMPANY, ID_LIST_PROJECT_COMPANY, "
             "PROPERTIES_PROGECT, VALUES_PROPERTIES_PROGECT, MANAGER_NAME_CREATOR) VALUES (901, 301, 'Цвет', 'синий', 'Борис')");
        QVERIFY(withTab(1, QStringLiteral("projects"), [&](TCompanyCard* c, TCardTab*) {
            ado::Query* p = c->ADOQuery_SELECT_PROPERTIES;
            QVERIFY(p->locate(QStringLiteral("ID_LIST_PROPERTIES_PROGECT_COMPANY"), 901));
            p->edit();
            p->fieldByName(QStringLiteral("VALUES_PROPERTIES_PROGECT")).setValue(QStringLiteral("красный"));
            c->DBGrid_PROGECTSDBTableView1->OnEditKeyDown(c->DBGrid_PROGECTSDBTableView1, nullptr, Qt::Key_Return);
        }));
        // The three parts are joined in SQL, where one NULL makes the whole result NULL, so an
        // absent stamp fails the comparison. The expected text has the new value, the current user
        // as the one who changed it, and the creator as before.
        QCOMPARE(stored("SELECT VALUES_PROPERTIES_PROGECT || '/' || MANAGER_NAME_CHANCH_VALUE || '/' || MANAGER_NAME_CREATOR "
                        "FROM LIST_PROPERTIES_PROGECT_COMPANY WHERE ID_LIST_PROPERTIES_PROGECT_COMPANY = 901").toString(),
                 QStringLiteral("красный/") + frm_ConectWindow->CurrentUserName + QStringLiteral("/Борис"));
    }

    void projectColoursAndEmptyList()
    {
        QColor stateText, finishBackground, finishedBackground;
        // statusSavesAtOnce leaves project 301 in closing state 9, in which an overdue date would
        // not be coloured.
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_PRIZNAK_PROJECT = 1 WHERE ID_LIST_PROJECT_COMPANY = 301");
        QVERIFY(withTab(1, QStringLiteral("projects"), [&](TCompanyCard*, TCardTab* t) {
            grid::TableView::CellDraw cell;
            // Record 0 is enough, as each of the two counterparties has a single project here.
            cell.record = 0;
            cell.column = t->View->columnByFieldName(QStringLiteral("ID_PRIZNAK_PROJECT"));
            t->View->OnCustomDrawCell(t->View, cell);
            stateText = cell.text;
            // Emptied between the two draws, so a colour set for the state cell cannot be taken
            // for one set for the date cell.
            cell = {};
            cell.record = 0;
            cell.column = t->View->columnByFieldName(QStringLiteral("DATE_FINAL_PROJECT"));
            t->View->OnCustomDrawCell(t->View, cell);
            finishBackground = cell.background;
        }));
        QVERIFY(withTab(2, QStringLiteral("projects"), [&](TCompanyCard*, TCardTab* t) {
            grid::TableView::CellDraw cell;
            cell.record = 0;
            cell.column = t->View->columnByFieldName(QStringLiteral("DATE_FINAL_PROJECT"));
            t->View->OnCustomDrawCell(t->View, cell);
            finishedBackground = cell.background;
        }));
        QCOMPARE(stateText, QColor(128, 0, 0));
        // The date 2020-01-01 has passed and the project is open, hence the background. Project
        // 303 has the same date but is closed, so its cell must come back without one.
        QCOMPARE(finishBackground, QColor(255, 102, 102));
        QVERIFY(!finishedBackground.isValid());   // a finished project keeps the grid's colours
        // no project at all: the document command says so
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_COMPANY = 1 WHERE ID_LIST_PROJECT_COMPANY = 303");
        // With its only project moved to counterparty 1 for the moment, counterparty 2 has an
        // empty list, and the command must explain that there is no project instead of opening a
        // document.
        QVERIFY(withTab(2, QStringLiteral("projects"), [&](TCompanyCard* c, TCardTab*) {
            c->findChild<QAction*>(QStringLiteral("projectsDocument"))->trigger();
        }));
        exec("UPDATE LIST_PROJECT_COMPANY SET ID_COMPANY = 2 WHERE ID_LIST_PROJECT_COMPANY = 303");
        QCOMPARE(said(TMessageScript::Info), QStringList{"Список [проeктов] не заполнен, проeкт не указан."});
    }

    void cellColours_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        // An invalid QColor() in a row means that the hook leaves that colour unset. The payments
        // rows show that both things count: direction 2 is coloured, direction 1 is not, and a
        // different cell of the same expense stays plain.
        QTest::newRow("open task") << "tasks" << "ID_CONTACT" << 101 << "PRIMECHANIE" << QColor(255, 210, 210)
                                   << QColor(Qt::black);
        QTest::newRow("expense direction") << "payments" << "ID_MANY" << 502 << "NAPR_MONY" << QColor(255, 102, 102)
                                           << QColor();
        QTest::newRow("income direction") << "payments" << "ID_MANY" << 501 << "NAPR_MONY" << QColor() << QColor();
        QTest::newRow("expense, other cell") << "payments" << "ID_MANY" << 502 << "DATE_MANY" << QColor() << QColor();
        QTest::newRow("deal state 1") << "deals" << "ID_DEAL" << 201 << "ID_STATUS_DEAL" << QColor(81, 114, 174)
                                      << QColor(Qt::white);
    }
    void cellColours()
    {
        QFETCH(QString, tab);
        QFETCH(QString, key);
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        // taskCompletedFromTheTab leaves this task finished, and the colour expected below is that
        // of an open one.
        exec("UPDATE LIST_CONTACT_COMPANY SET ID_PRIZNAK_CONTACT = 1 WHERE ID_CONTACT = 101");
        exec("UPDATE LIST_DEAL SET ID_STATUS_DEAL = 1 WHERE ID_DEAL = 201");
        grid::TableView::CellDraw cell, focused;
        QVERIFY(withTab(1, tab, [&](TCompanyCard*, TCardTab* t) {
            QVERIFY(t->List->locate(key, row));
            cell.record = t->List->recNo();
            cell.column = t->View->columnByFieldName(field);
            // Copied before either draw, so the focused cell starts without colours; a copy taken
            // afterwards would carry over those of the first draw.
            focused = cell;
            focused.focused = true;
            t->View->OnCustomDrawCell(t->View, cell);
            t->View->OnCustomDrawCell(t->View, focused);
        }));
        QCOMPARE(cell.background, background);
        QCOMPARE(cell.text, text);
        QVERIFY(!focused.background.isValid());   // a focused cell keeps the grid's colours
    }

    void documentProjectNumberByCard_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("zero");
        // The same stored 0 reads differently by card: the legal one shows nothing, the private
        // one shows the digit.
        QTest::newRow("legal: empty for 0") << 1 << "";
        QTest::newRow("private: 0 shown") << 2 << "0";
    }
    void documentProjectNumberByCard()
    {
        QFETCH(int, company);
        QFETCH(QString, zero);
        QString shown;
        int goodsOfFirst = -1;
        QVERIFY(withTab(company, QStringLiteral("documents"), [&](TCompanyCard* c, TCardTab* t) {
            QVERIFY(t->List->locate(QStringLiteral("NUMBER_DOC"), company == 1 ? QStringLiteral("A1") : QStringLiteral("D1")));
            const int record = t->List->recNo();
            // Takes the text as the grid displays it and not the field's value, which is 0 on both
            // cards.
            shown = t->View->displayText(record, t->View->columnByFieldName(QStringLiteral("ID_LIST_PROJECT_COMPANY")));
            // The goods grid must follow the document just located: one line for A1, none for D1.
            goodsOfFirst = c->GridDBTableView_tovar->rowCount();
        }));
        QCOMPARE(shown, zero);
        QCOMPARE(goodsOfFirst, company == 1 ? 1 : 0);
        QVERIFY(script.said.empty());   // a closing state exists: no warning
    }

    // --- pictures of every tab of both cards ---

    void grabEveryTab()
    {
        const QStringList pages{QStringLiteral("tasks"), QStringLiteral("deals"), QStringLiteral("projects"),
                                QStringLiteral("documents"), QStringLiteral("files"), QStringLiteral("payments"),
                                QStringLiteral("stock"), QStringLiteral("cxTabSheet_notes")};
        // Two cards with eight pages each give 16 pictures, named like card_tab_yur_tasks.png.
        // They are made for looking at; nothing compares them here, and the test fails only if a
        // card does not open.
        for (auto [id, name] : {std::pair{1, "yur"}, std::pair{2, "fiz"}})
            for (const QString& page : pages)
                QVERIFY(withTab(id, page, [&](TCompanyCard* c, TCardTab* t) {
                    // A fixed size keeps the pictures comparable from one run to the next.
                    c->resize(1280, 720);
                    if (t)
                        t->View->setFocusedRowIndex(0);
                    // The name includes both the card and the page, so no picture overwrites
                    // another.
                    testenv::grabTo(c, QStringLiteral("card_tab_%1_%2.png").arg(QLatin1String(name), page));
                }));
    }
};

// Builds the main function with an application object for the widgets. The moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestCardTabs)
#include "tst_cardtabs.moc"
