// The counterparty cards against a real PostgreSQL, logged in as a user who may read
// every counterparty and edit only his own: opening from a list, the save with the edit
// right, next and previous, the tab lists with the read filters, the commands by rights,
// the stored layouts of both cards, the export of a tab, dialling, the main window's page
// change, the custom-fields tab and the tab trash.
#include "CompanyCard.h"
#include "CoreFixtures.h"
#include "FixtureWindows.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_Company_discript.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SoftPhone.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/CardView.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include "layout/LayoutControl.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/menu/ColorBox.h"
#include "views/menu/MenuBox.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QToolButton>
#include <QUdpSocket>

namespace {

// The same constant goes into addUser and logInStill, so the stored password and the typed one
// cannot drift apart.
const QString Password = QStringLiteral("Пароль-1");
// Expected for a closed list, a NULL ID_COMPANY and an ID_COMPANY of 0 alike. The comparison in
// openCard is exact, down to the full stop.
const QString NotChosen = QStringLiteral("Контрагент не выбран.");
// What the card itself says when it refuses a save. It spells the word for "insufficient" in lower
// case, which rightAskedOncePerRow depends on to tell this refusal from the database's one.
const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");

// the main window with the export's file chosen by the test
class CardTestWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // The path the next export receives in place of a file dialog. Left empty it plays the
    // cancelled dialog, as the last part of exportPayments does. It keeps its value from one test
    // to the next, so a test that exports sets it first.
    QString exportFile;
    QString ChooseExportFile(const QString&) override { return exportFile; }
};

} // namespace

// One database, one login and one main window serve all tests, created in initTestCase and removed
// in cleanupTestCase. A test that changes rows or rights therefore puts them back, and does so
// before its checks where a failed check would otherwise leave the change behind for the tests
// after it.
class TestCompanyCard : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Created at the end of initTestCase, once the rows are in place, and handed to deleteWindows
    // in cleanupTestCase. No test may delete it.
    CardTestWindow* mw = nullptr;
    // A member and not a local, because the folder is deleted with the object and has to last as
    // long as the softphone may write into it.
    QTemporaryDir m_phoneData;   // the softphone's own folder
    ado::ConnectionSettings db;
    // The source holds a plain pointer to this query, so both are members and outlive the card
    // opened from them. A new call of otherList replaces the pair, after which a pointer returned
    // by an earlier call must not be used.
    std::unique_ptr<ado::Query> list;         // a list of some other window
    std::unique_ptr<ado::DataSource> source;

    // Goes by the database name and not through DataModule1->ADOConnection1, so a test can change
    // rows and rights behind the back of an open card, as another user would.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    // Reads one value past the card's own queries. What it returns is what has reached the
    // database, not an edit still pending in the card.
    QVariant stored(const QString& sql) { return testdb::scalarAsOwner(db.database, sql); }
    Ui::Tfrm_MainWindow* ui() const { return mw->ui.get(); }
    // a list of another window standing on one row
    ado::DataSource* otherList(const QString& sql)
    {
        // The query uses the application's connection, as a list of a real window would. After the
        // open it stands on its first row, and that row's ID_COMPANY decides which card is opened.
        list = std::make_unique<ado::Query>(DataModule1->ADOConnection1);
        list->setSql(sql);
        list->open();
        source = std::make_unique<ado::DataSource>(list.get());
        return source.get();
    }
    // the main window's counterparty list, standing on Id
    void mainListOn(int Id)
    {
        // The list is ordered by ID_COMPANY, and the next and previous tests count on it: the
        // neighbours of 2 are 1 and 3.
        testmain::openModuleList(mw, mw->ADOQuery1, 1, QStringLiteral("COMPANY.ID_COMPANY"));
        // A failed QVERIFY leaves only this helper. The test is marked as failed, but its caller
        // carries on with the list on whatever row it has.
        QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), Id));
    }
    // opens the card of the source's row and runs Action inside it; the card is then closed
    // as its close box would close it
    bool withCard(ado::DataSource* Source, const std::function<void(TCompanyCard*)>& Action)
    {
        // a poll of its own, stopped when no card opens
        bool done = false;
        // OpenCompanyCard does not return while the card is open, so the card can only be reached
        // from its own event loop, and this timer fires there. Being a local, the timer dies with
        // the function, and its handler can never touch the captured locals after the return.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* card = qobject_cast<TCompanyCard*>(QApplication::activeModalWidget());
            // The card may already be the active modal widget before it is shown. Waiting for it
            // to be visible lets Action check isVisible on the card's children.
            if (!card || !card->isVisible())
                return;
            // Stopped before Action, because Action may run an event loop of its own, for instance
            // in a message or an export. A second tick there would start Action again on the same
            // card.
            poll.stop();
            Action(card);
            // A failed QVERIFY inside Action returns from Action alone, so this line is still
            // reached. Without it the card would stay open and OpenCompanyCard would never return.
            card->reject();
            done = true;
        });
        poll.start();
        // Blocks until the card is closed, or returns at once when none opens. In the second case
        // done is still false, and that is how callers learn that the opening was refused.
        mw->OpenCompanyCard(Source);
        return done;
    }
    // The texts of one kind of message. Plain, Info and Question are kept apart, so a test also
    // pins down which kind of box was used.
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }

private Q_SLOTS:
    void initTestCase()
    {
        // The cards open and close many times, and one of them may be the last visible window.
        // With Qt's default, closing it would ask the application to quit in the middle of the
        // run.
        qApp->setQuitOnLastWindowClosed(false);
        // Comes first, since DataModule1 holds the connection and the rights that everything below
        // uses, and goes last in cleanupTestCase for the same reason.
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // Reading stays open for all rows, while editing is limited to the user's own. Group 7 is
        // the one every later change of rights in these tests addresses.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = NULL WHERE ID_MANAGER = 10");
        // A second user, who never logs in. He only owns counterparty 6 and its rows, so that
        // there is something the logged-in user may read but not edit.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Борис', 'boris', 'True')");
        // 1 legal, 2 private, 3 no kind, 4 kind 0, 5 kind 5: the user's own; 6 another user's legal entity
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, YUR_FIZ, PUBLIC_COMPANY) VALUES "
             "(1, 'Ромашка', 10, 1, 'False'), (2, 'Иванов Иван', 10, 2, 'False'), (3, 'Без вида', 10, NULL, 'False'), "
             "(4, 'Вид ноль', 10, 0, 'False'), (5, 'Вид пять', 10, 5, 'False'), (6, 'Чужая', 11, 1, 'False')");
        // The keys follow one pattern in the tables below: the row ending in 01 belongs to
        // counterparty 1, the one ending in 02 to counterparty 6. A tab that showed another
        // counterparty's rows would give itself away by the key, for example 402 instead of 401.
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, DATA_CONTACT) VALUES "
             "(101, 1, 10, now()), (102, 6, 11, now())");
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_MANAGER) VALUES (201, 1, 10), (202, 6, 11)");
        exec("INSERT INTO LIST_PROJECT_COMPANY (ID_LIST_PROJECT_COMPANY, ID_COMPANY) VALUES (301, 1), (302, 6)");
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_MANAGER) VALUES (401, 1, 10), (402, 6, 11)");
        // Counterparty 1 gets two payments and not one, so the export has a positive sum with
        // kopecks and a negative one to carry over. 503 belongs to counterparty 6 and must not
        // appear among them.
        exec("INSERT INTO LIST_MANYS (ID_MANY, ID_COMPANY, ID_MANAGER, SUM_RUB, SUM_VALUTA, DATE_MANY) VALUES "
             "(501, 1, 10, 1250.50, 1250.50, '2026-03-14 10:30'), (502, 1, 10, -300, -300, '2026-03-15 00:00'), "
             "(503, 6, 11, 7, 7, '2026-03-16 00:00')");
        // an income: the tab shows amounts signed by their direction
        exec("UPDATE LIST_MANYS SET ID_NAPR = 1 WHERE ID_MANY IN (501, 502)");
        // closing states, so the tabs open without their warnings
        exec("INSERT INTO PRIZNAK_DOCUMENTS (ID_PRIZNAK_DOCUMENT, PRIZNAK_DOCUMENT, FINAL) VALUES (9, 'Закрыт', 'True')");
        exec("INSERT INTO LIST_SPR_PRIZNAK_PROJECT (ID_PRIZNAK_PROJECT, PRIZNAK_PROJECT, FINAL) VALUES (9, 'Завершен', 'True')");
        exec("INSERT INTO LIST_SPR_STOCK_DOC_STATE (ID_STOCK_DOC_STATE, NAME, IS_FINAL) VALUES (9, 'Проведен', 1)");
        exec("INSERT INTO LIST_STOCK_DOC (ID_LIST_STOCK_DOC, ID_COMPANY, ID_MANAGER) VALUES (601, 1, 10), (602, 6, 11)");
        exec("INSERT INTO LIST_ATACH_DOCUMENTS (ID_LIST_ATACH_DOC, ID_COMPANY) VALUES (451, 1), (452, 6)");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME) VALUES "
             "(801, 1, 'Петров'), (802, 1, 'Сидоров'), (803, 2, 'Жена')");
        // phones: the counterparty's own, a contact person's main one, a person without a main one
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, ID_CONTACT_MAN, ISMAIN) VALUES "
             "(901, 1, '111', NULL, false), (902, 1, '222', 801, true), (903, 1, '333', 802, false), "
             "(904, 1, '444', 802, false)");
        // dialling switches the softphone on: its state in a folder of this test, on a free port
        qputenv("XDG_DATA_HOME", m_phoneData.path().toUtf8());
        // Binding to port 0 makes the system pick a free port, which localPort then reports. The
        // socket is closed at the end of initTestCase, so the port is free again when the
        // softphone wants to listen on it.
        QUdpSocket freePort;
        freePort.bind(QHostAddress::LocalHost, 0);
        exec(QStringLiteral("INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, LISTEN_PORT) VALUES (1, %1)")
                 .arg(freePort.localPort()));

        // Both installs come before the main window is created, so the cards and the communication
        // windows are in place from its first use.
        counterparties::InstallCompanyCards();
        communications::InstallCommunicationWindows();
        mw = testmain::newWindows<CardTestWindow>();
        // The login comes after all inserts and rights, so whatever it reads is already the data
        // of this test.
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The rest depends on this id: rows with ID_MANAGER 10 count as the user's own, and
        // saveWithRight expects the change stamp to name user 10.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
    }
    void cleanupTestCase()
    {
        // The query uses the data module's connection, so it has to go before the data module
        // does. The main window, with its own queries, is deleted ahead of it too.
        list.reset();
        source.reset();
        testmain::deleteWindows(mw);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        // Runs before each test and each data row, so messages and scripted answers of one do not
        // leak into the next. Checks such as script.said.empty() need this.
        testcore::beginScriptedTest(script);
        testwin::reset();
    }

    // --- opening ---

    void openCard_data()
    {
        QTest::addColumn<QString>("sql");         // empty: a closed list
        QTest::addColumn<QString>("card");        // empty: no card
        QTest::addColumn<QString>("message");
        QTest::newRow("closed list") << "" << "" << NotChosen;
        QTest::newRow("null id") << "SELECT NULL::int AS ID_COMPANY" << "" << NotChosen;
        QTest::newRow("id 0") << "SELECT 0 AS ID_COMPANY" << "" << NotChosen;
        // The kinds are split unevenly: 1, NULL and 0 open the legal entity's card, 2 opens the
        // private person's, and so does 5. A missing kind thus counts as legal, while an
        // unfamiliar number like 5 counts as private.
        QTest::newRow("kind 1") << "SELECT 1 AS ID_COMPANY" << "Tfrm_Company_discript" << "";
        QTest::newRow("kind null") << "SELECT 3 AS ID_COMPANY" << "Tfrm_Company_discript" << "";
        QTest::newRow("kind 0") << "SELECT 4 AS ID_COMPANY" << "Tfrm_Company_discript" << "";
        QTest::newRow("kind 2") << "SELECT 2 AS ID_COMPANY" << "Tfrm_Company_discript_fiz" << "";
        QTest::newRow("kind 5") << "SELECT 5 AS ID_COMPANY" << "Tfrm_Company_discript_fiz" << "";
    }
    void openCard()
    {
        QFETCH(QString, sql);
        QFETCH(QString, card);
        QFETCH(QString, message);
        // For the closed-list row a valid query is opened first and closed afterwards. The card is
        // then offered a source whose dataset exists but is closed, which is not the same as
        // having no source.
        ado::DataSource* from = otherList(sql.isEmpty() ? QStringLiteral("SELECT 1 AS ID_COMPANY") : sql);
        if (sql.isEmpty())
            list->close();
        QString shown;
        int shownId = -1;
        QString title;
        // The values are copied out while the card is open, because the card must not be touched
        // once withCard has returned.
        const bool opened = withCard(from, [&](TCompanyCard* c) {
            // Gives the name of the real class behind the TCompanyCard pointer, so the test sees
            // which of the two cards was built.
            shown = QString::fromLatin1(c->metaObject()->className());
            shownId = c->CurrentCompanyId();
            title = c->windowTitle();
        });
        if (card.isEmpty()) {
            QVERIFY(!opened);
            QCOMPARE(said(TMessageScript::Plain), QStringList{message});
            return;
        }
        QVERIFY(opened);
        QCOMPARE(shown, card);
        // The list still stands on its row after the card has closed, so it can supply the
        // expected id.
        QCOMPARE(shownId, list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());
        QVERIFY(title.endsWith(QStringLiteral(" ID ") + QString::number(shownId)));
        // Works in both directions: the private card's title must begin with this prefix and the
        // legal card's must not.
        QCOMPARE(title.startsWith(QStringLiteral("Карточка : ")), card.endsWith(QLatin1String("_fiz")));
        QVERIFY(script.said.empty());
    }

    void openCardWithoutReadRight()
    {
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'False', ONLY_USER_READ = 'True' WHERE ID_GROUP = 7");
        // Counterparty 6 belongs to user 11, so with reading limited to one's own rows the card
        // must not open. The empty Action is there only to close a card that opens by mistake.
        const bool opened = withCard(otherList(QStringLiteral("SELECT 6 AS ID_COMPANY")), [](TCompanyCard*) {});
        // Restored before the checks, since a failed QVERIFY returns at once and would leave the
        // later tests without the right to read.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_READ = 'True', ONLY_USER_READ = NULL WHERE ID_GROUP = 7");
        QVERIFY(!opened);
        QCOMPARE(said(TMessageScript::Info),
                 QStringList{"У Вас недостаточно прав доступа для просмотра карточки данного контрагента"});
    }

    void taskCardFlag()
    {
        // only the task list's source hands the main window's flag to the card
        mw->TaskCardIsOpen = true;
        // Both start with the value opposite to the expected one, so an Action that never ran
        // cannot pass for a result. Other tests here set up their flags in the same way.
        bool fromOther = true, fromPlan = false;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) { fromOther = c->TaskCardIsOpen; }));
        // Set again because closing the first card may already have cleared it. Otherwise the
        // second half would have no flag to hand over.
        mw->TaskCardIsOpen = true;
        // The task list's query gets a one-row select in place of its own, because the test needs
        // DataSource_plan itself, standing on a counterparty, and not the tasks.
        mw->ADOQuery_plan->close();
        mw->ADOQuery_plan->setSql(QStringLiteral("SELECT 1 AS ID_COMPANY"));
        mw->ADOQuery_plan->open();
        QVERIFY(withCard(mw->DataSource_plan, [&](TCompanyCard* c) { fromPlan = c->TaskCardIsOpen; }));
        QVERIFY(!fromOther);
        QVERIFY(fromPlan);
        QVERIFY(!mw->TaskCardIsOpen);   // the card clears it when it closes
    }

    // --- the save ---

    void saveWithRight()
    {
        // Called before the counter is connected, so the opening done here is not counted as a
        // reload.
        mainListOn(1);
        int reloads = 0;
        connect(mw->ADOQuery1, &ado::DataSet::opened, this, [&] { ++reloads; });
        bool buttonAfterEdit = false, buttonAfterSave = true, changed = false;
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).setValue(QStringLiteral("Ромашка-2"));
            buttonAfterEdit = c->Button_save->isEnabled();
            c->Button_save->click();
            buttonAfterSave = c->Button_save->isEnabled();
            changed = c->CompanyChanged;
        }));
        // The handler holds a reference to the local reloads. Left connected, the next opening of
        // the list in another test would write to a variable that no longer exists.
        disconnect(mw->ADOQuery1, &ado::DataSet::opened, this, nullptr);
        QVERIFY(buttonAfterEdit);
        QVERIFY(!buttonAfterSave);
        QVERIFY(changed);
        QCOMPARE(stored("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 1").toString(), QStringLiteral("Ромашка-2"));
        // the change stamp
        QCOMPARE(stored("SELECT MANAGER_NAME_CHANCH_VALUE FROM COMPANY WHERE ID_COMPANY = 1").toString(),
                 QStringLiteral("Пользователь 10"));
        // the main list was read again and stands on the same counterparty
        QCOMPARE(reloads, 1);
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 1);
        QVERIFY(script.said.empty());
        // Later tests compare with the first name again, removedWhileOpen among them.
        exec("UPDATE COMPANY SET COMPANY_NAME = 'Ромашка' WHERE ID_COMPANY = 1");
    }

    void saveWithoutRight()
    {
        // Row 6 may be read but not edited, so the card opens as usual and the refusal comes only
        // with the save.
        mainListOn(6);
        int reloads = 0;
        connect(mw->ADOQuery1, &ado::DataSet::opened, this, [&] { ++reloads; });
        bool readOnlyShown = false, changed = true;
        QString nameAfter;
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).setValue(QStringLiteral("Взлом"));
            c->Button_save->click();
            // Read while the card is open, since isVisible is false for any child of a closed
            // window.
            readOnlyShown = c->GroupBox_read_only->isVisible();
            // The refused save also drops the typed text: the card shows the old name again and
            // not the one that was rejected.
            nameAfter = c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).asString();
            changed = c->CompanyChanged;
        }));
        disconnect(mw->ADOQuery1, &ado::DataSet::opened, this, nullptr);
        QVERIFY(readOnlyShown);
        QCOMPARE(nameAfter, QStringLiteral("Чужая"));
        QVERIFY(!changed);
        QCOMPARE(said(TMessageScript::Info), QStringList{NoEditRight});
        QCOMPARE(stored("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 6").toString(), QStringLiteral("Чужая"));
        QVERIFY(stored("SELECT MANAGER_NAME_CHANCH_VALUE FROM COMPANY WHERE ID_COMPANY = 6").isNull());
        QCOMPARE(reloads, 0);   // no save, no reload
    }

    void rightAskedOncePerRow()
    {
        // the answer of the first save holds for the row; a move to another row asks again.
        // The database asks on every save: a right taken away meanwhile refuses the second
        // save there, and the refusal is said.
        mainListOn(1);
        // Collects what the database holds after the second save. Only the first text may be
        // there.
        QStringList names;
        bool refusedAfterMove = false;
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("DOP_INF")).setValue(QStringLiteral("раз"));
            c->Button_save->click();
            // Changed in the database while the card still remembers its first answer, which makes
            // the two disagree. The card lets the next save through and the database turns it
            // down.
            exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ONLY_USER_EDIT = 'False' WHERE ID_GROUP = 7");
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("DOP_INF")).setValue(QStringLiteral("два"));
            c->Button_save->click();
            QVERIFY(c->GroupBox_read_only->isHidden());   // the card did not ask again
            // The refused edit is still pending. It is dropped here, so the move to the next row
            // does not try to post it once more.
            c->ADOQuery1->cancel();
            names << stored("SELECT DOP_INF FROM COMPANY WHERE ID_COMPANY = 1").toString();
            c->ToolButton3->trigger();   // onto counterparty 2: asked again, refused now
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("DOP_INF")).setValue(QStringLiteral("три"));
            c->Button_save->click();
            refusedAfterMove = c->GroupBox_read_only->isVisible();
        }));
        // Put back before the checks, so that a failed one does not leave the later tests without
        // the right to edit.
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        QCOMPARE(names, QStringList{"раз"});
        // The search is case-sensitive. The card's own refusal has this word in lower case, so a
        // match with the capital letter can only be another text, here the refusal that came from
        // the database.
        QVERIFY2(said(TMessageScript::Info).join('|').contains(QStringLiteral("Недостаточно прав")),
                 qPrintable(said(TMessageScript::Info).join('|')));
        QVERIFY(refusedAfterMove);
        // Counterparty 2 is the user's own, yet the right was gone by then, so the third text must
        // not have reached it.
        QVERIFY(stored("SELECT DOP_INF FROM COMPANY WHERE ID_COMPANY = 2").isNull());
        exec("UPDATE COMPANY SET DOP_INF = NULL");
    }

    void removedWhileOpen()
    {
        // another user removed the row: the save says why, nothing is reported done
        mainListOn(1);
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            // The row is given another number instead of being deleted. The card's update by the
            // old number finds nothing, just as after a deletion, and the row can be brought back
            // whole two steps later.
            exec("UPDATE COMPANY SET ID_COMPANY = 1001 WHERE ID_COMPANY = 1");
            c->ADOQuery1->edit();
            c->ADOQuery1->fieldByName(QStringLiteral("COMPANY_NAME")).setValue(QStringLiteral("Новое"));
            c->Button_save->click();
            exec("UPDATE COMPANY SET ID_COMPANY = 1 WHERE ID_COMPANY = 1001");
            // The failed change is still pending in the card's query. Cancelling it keeps the new
            // name from being stored on closing, now that the row is back under its old number.
            c->ADOQuery1->cancel();
        }));
        const QStringList info = said(TMessageScript::Info);
        QCOMPARE(info.size(), 1);
        // Only the beginning is compared, so the check does not depend on the details that follow
        // it. The whole message goes into the output if it differs.
        QVERIFY2(info[0].startsWith(QStringLiteral("Ошибка, записи не обновлены ")), qPrintable(info[0]));
        QCOMPARE(stored("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = 1").toString(), QStringLiteral("Ромашка"));
    }

    // --- next and previous ---

    void nextFromMainList_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("warned");
        // The card stays the one it was opened as, even when the next row is of the other kind.
        // Going from 1 to 2 shows a private person in the legal card, so a warning is due.
        QTest::newRow("legal onto private") << 1 << true << 2 << true;
        // A row without a kind is not wrong for the private card, so 2 to 3 gives no warning,
        // although opening 3 directly would give the legal card.
        QTest::newRow("private onto no kind") << 2 << true << 3 << false;
        QTest::newRow("private onto legal") << 2 << false << 1 << true;
        QTest::newRow("previous onto legal") << 4 << false << 3 << false;
    }
    void nextFromMainList()
    {
        QFETCH(int, from);
        QFETCH(bool, next);
        QFETCH(int, to);
        QFETCH(bool, warned);
        mainListOn(from);
        int cardRow = 0;
        QString cardClass;
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            cardClass = QString::fromLatin1(c->metaObject()->className());
            (next ? c->ToolButton3 : c->ToolButton2)->trigger();
            cardRow = c->CurrentCompanyId();
        }));
        QCOMPARE(cardRow, to);
        // The buttons move the main list itself and the card follows, so both must end on the same
        // counterparty.
        QCOMPARE(mw->ADOQuery1->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), to);
        // Each kind of card has its own warning text, so the expected one is taken from the class
        // that was opened and not from the row it moved to.
        const QString warning = cardClass == QLatin1String("Tfrm_Company_discript")
                                    ? Tfrm_Company_discript::CardKind().WrongKindWarning
                                    : Tfrm_Company_discript_fiz::CardKind().WrongKindWarning;
        // Compared with the flag in both directions: the warning must be there when expected and
        // missing when not.
        QCOMPARE(said(TMessageScript::Info).contains(warning), warned);
    }

    void nextFromOtherList()
    {
        int cardRow = 0;
        // The list has a second row, so there is somewhere to go. That the card and the list both
        // stay on 1 shows that the button does not move a list other than the main one, and does
        // so without a message.
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY UNION ALL SELECT 4 ORDER BY 1")),
                         [&](TCompanyCard* c) {
                             c->ToolButton3->trigger();
                             cardRow = c->CurrentCompanyId();
                         }));
        QCOMPARE(cardRow, 1);
        QCOMPARE(list->fieldByName(QStringLiteral("ID_COMPANY")).asInteger(), 1);
        QVERIFY(script.said.empty());
    }

    // --- tab lists ---

    void tabLists_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("tasks") << "tasks" << "ID_CONTACT" << 101;
        QTest::newRow("deals") << "deals" << "ID_DEAL" << 201;
        QTest::newRow("projects") << "projects" << "ID_LIST_PROJECT_COMPANY" << 301;
        QTest::newRow("documents") << "documents" << "ID_DOC" << 401;
        QTest::newRow("payments") << "payments" << "ID_MANY" << 501;
        QTest::newRow("stock") << "stock" << "ID_LIST_STOCK_DOC" << 601;
        QTest::newRow("files") << "files" << "ID_LIST_ATACH_DOC" << 451;
    }
    void tabLists()
    {
        QFETCH(QString, tab);
        QFETCH(QString, key);
        QFETCH(int, expected);
        QList<int> keys;
        bool closedBefore = false;
        QString sql;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(tab);
            // Looked at before the page is turned, as turning it opens the list.
            closedBefore = !t->List->active();
            c->cxPageControl1->setCurrentWidget(t->Page);
            sql = t->List->SQL().text();
            // Walks the rows by index without moving the list's current record, and stops at the
            // first index that has none.
            for (int row = 0; t->List->hasRecord(row); ++row)
                keys << t->List->value(row, t->List->fieldIndex(key)).toInt();
        }));
        QVERIFY(closedBefore);   // lists open with their page
        QVERIFY(keys.contains(expected));
        // A key outside the expected set means that a foreign row got through. Payments are the
        // one tab with two rows, 501 and 502.
        for (int k : keys)
            QVERIFY2(k == expected || (tab == QLatin1String("payments") && k == 502), qPrintable(QString::number(k)));
        // The result alone could be right by chance. The text shows that the list is limited by a
        // parameter that follows the counterparty. The files list is left out of this check.
        if (tab != QLatin1String("files"))
            QVERIFY(sql.contains(QStringLiteral("ID_COMPANY = :ID_COMPANY")));
    }

    void tabListsFollowTheRow()
    {
        // an open list is read again for the next counterparty; a closed one stays closed
        mainListOn(1);
        // -1 stands for a closed list, so it cannot be mistaken for an open one without rows.
        // Counterparty 6 has no contact persons, and its expected count is a true 0.
        int tasksOn6 = -1;
        bool dealsClosed = false;
        int personsOn1 = -1, personsOn6 = -1;
        QVERIFY(withCard(mw->DataSource1, [&](TCompanyCard* c) {
            c->cxPageControl1->setCurrentWidget(c->Tab(QStringLiteral("tasks"))->Page);
            personsOn1 = c->ADOQuery2->recordCount();
            // Moves the main list directly, without the card's buttons. The card has to notice the
            // move through its source.
            QVERIFY(mw->ADOQuery1->locate(QStringLiteral("ID_COMPANY"), 6));
            personsOn6 = c->ADOQuery2->active() ? c->ADOQuery2->recordCount() : -1;
            tasksOn6 = c->ADOQuery1_contact->active() ? c->ADOQuery1_contact->fieldByName(QStringLiteral("ID_CONTACT")).asInteger() : -1;
            // The deals page was never shown, so its list must not have been opened by the move
            // either.
            dealsClosed = !c->ADOQuery_Deal->active();
        }));
        QCOMPARE(tasksOn6, 102);
        QVERIFY(dealsClosed);
        QCOMPARE(personsOn1, 2);   // the general page's lists follow the row too
        QCOMPARE(personsOn6, 0);
    }

    // --- commands by rights ---

    void commandRights_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("commands");   // disabled by a refusal
        // One right can govern two tabs: module 4 covers both the documents and the files, so both
        // trash buttons must go grey together.
        QTest::newRow("trash of documents") << 4 << "SendTrash" << QStringList{"documentsTrash", "filesTrash"};
        QTest::newRow("trash of tasks") << 2 << "SendTrash" << QStringList{"tasksTrash"};
        QTest::newRow("trash of deals") << 20 << "SendTrash" << QStringList{"dealsTrash"};
        // This flag works the other way round from the other two: true forbids. The test therefore
        // sets it, where it clears SendTrash and ExportOtherFormat.
        QTest::newRow("adding deals") << 20 << "BlockAddButton" << QStringList{"dealsAdd"};
        QTest::newRow("adding stock documents") << 6 << "BlockAddButton" << QStringList{"stockAdd"};
        QTest::newRow("export of deals") << 20 << "ExportOtherFormat" << QStringList{"dealsExport"};
    }
    void commandRights()
    {
        QFETCH(int, module);
        QFETCH(QString, flag);
        QFETCH(QStringList, commands);
        // The rights are shared by the whole application, so a copy is kept and put back after the
        // card has closed.
        const auto saved = DataModule1->ModuleRights;
        // Every module is first allowed everything the test looks at. The one right refused below
        // is then the only possible cause of a disabled button.
        for (int m : TDataModule1::RightsModules) {
            TModuleRights r;
            r.SendTrash = r.ExportOtherFormat = true;
            DataModule1->ModuleRights[m] = r;
        }
        // A reference into the shared rights, so the refusal is in force before the card opens and
        // sets up its buttons.
        TModuleRights& r = DataModule1->ModuleRights[module];
        if (flag == QLatin1String("SendTrash")) r.SendTrash = false;
        if (flag == QLatin1String("BlockAddButton")) r.BlockAddButton = true;
        if (flag == QLatin1String("ExportOtherFormat")) r.ExportOtherFormat = false;
        QStringList disabled;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) {
            for (TCardTab* t : c->Tabs())
                for (QAction* a : {t->AddButton, t->TrashButton, t->ExportButton})
                    if (a->isVisible() && !a->isEnabled())
                        disabled << a->objectName();
        }));
        DataModule1->ModuleRights = saved;
        // Both lists are sorted, because the order of the tabs does not matter here.
        disabled.sort();
        commands.sort();
        QCOMPARE(disabled.join(','), commands.join(','));
    }

    // --- layouts ---

    void layoutsApart()
    {
        // each card keeps its own projects layout and window size, across new cards
        auto widthIn = [&](int company, int newWidth) {
            // The width is read as the card found it on opening, and only then changed. A new
            // width thus shows up in the next call, after it has been stored and loaded again.
            // With 0 the card is only looked at.
            int seen = 0;
            withCard(otherList(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(company)), [&](TCompanyCard* c) {
                grid::Column* col = c->Tab(QStringLiteral("projects"))->View->columnByFieldName(QStringLiteral("NAME_PROJECT"));
                seen = col->width();
                if (newWidth)
                    col->setWidth(newWidth);
            });
            return seen;
        };
        // Returns the width before the change to 171, so it is the designed one as long as no
        // earlier test has stored another for this column.
        const int designed = widthIn(1, 171);
        QCOMPARE(widthIn(2, 0), designed);     // the private card does not see the legal card's
        widthIn(2, 222);
        // The two widths are read back crosswise after both were stored. If the cards shared one
        // place, the later 222 would have replaced 171 here.
        QCOMPARE(widthIn(1, 0), 171);
        QCOMPARE(widthIn(2, 0), 222);
        reg::Registry r(reg::Root::CurrentUser);
        // The private card's layout lies under a key whose parent is named after the legal one.
        // The names are pinned as they stand, because a layout stored under another key would no
        // longer be found.
        QVERIFY(r.keyExists(QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\3_card_yur\\MainGrid3_card_fiz_53")));
        QVERIFY(r.openKey(FormsKey, false));
        // The two value names are not built alike: only the second has an underscore before the
        // number. A renaming would lose the window sizes users have already stored.
        QVERIFY(r.valueExists(QStringLiteral("company_yur_width53")));
        QVERIFY(r.valueExists(QStringLiteral("company_fiz_width_53")));
    }

    void brokenStoredLayout()
    {
        // a stored layout that cannot be read leaves the designed one
        reg::Registry r(reg::Root::CurrentUser);
        QVERIFY(r.openKey(QStringLiteral("SOFTWARE\\Quillary CRM\\DBGridFields\\0_card_yur\\MainGrid_card_yur"), true));
        // Stored where the legal card looks for the layout of its contact persons' grid, so the
        // card meets the unreadable bytes on its next opening and has to go on without them.
        r.writeBinary(QStringLiteral("Layout"), QByteArray("{not a layout"));
        r.closeKey();
        int columns = 0;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")),
                         [&](TCompanyCard* c) { columns = c->cxGrid9DBTableView1->visibleColumns().size(); }));
        QCOMPARE(columns, 4);   // name, position, status, sex
    }

    // --- export of a tab with sums ---

    void exportPayments()
    {
        QTemporaryDir dir;
        mw->exportFile = dir.filePath(QStringLiteral("ListFinans.xlsx"));
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(QStringLiteral("payments"));
            // Turns to the page first, so the list is open and its rows are there when the export
            // begins. The later exports in this test trigger the button without doing so.
            c->cxPageControl1->setCurrentWidget(t->Page);
            t->ExportButton->trigger();
        }));
        QCOMPARE(said(TMessageScript::Question), QStringList{"Открыть Exсel для просмотра Вашего файла ?"});
        xlsx::WorkbookReader reader(mw->exportFile);
        const xlsx::SheetData sheet = reader.readSheet(0);
        // The columns are looked up by their headings, so moving a column in the grid does not
        // break the test. -1 means not found.
        int sumColumn = -1, dateColumn = -1;
        for (int col = 0; col < sheet.columnCount(); ++col) {
            if (sheet.value(0, col).toString() == QStringLiteral("Сумма"))
                sumColumn = col;
            if (sheet.value(0, col).toString() == QStringLiteral("Дата"))
                dateColumn = col;
        }
        // Gathered only for the failure message, to show which headings the file does have.
        QStringList header;
        for (int col = 0; col < sheet.columnCount(); ++col)
            header << sheet.value(0, col).toString();
        QVERIFY2(sumColumn >= 0 && dateColumn >= 0, qPrintable(header.join('|')));
        // One heading row and the two payments of counterparty 1. A fourth row would mean that
        // payment 503 of counterparty 6 got in.
        QCOMPARE(sheet.rowCount(), 3);
        // The sum has to arrive as a number. As text it would look the same in the sheet but could
        // not be added up.
        QCOMPARE(sheet.cell(1, sumColumn).type, xlsx::Cell::Type::Number);
        QCOMPARE(sheet.value(1, sumColumn).toDouble(), 1250.5);
        QCOMPARE(sheet.value(2, sumColumn).toDouble(), -300.0);
        QVERIFY(sheet.cell(1, dateColumn).type == xlsx::Cell::Type::DateTime
                || sheet.cell(1, dateColumn).type == xlsx::Cell::Type::Date);
        // Only the day is compared. The payment was stored with the time 10:30, which this check
        // leaves open.
        QCOMPARE(sheet.value(1, dateColumn).toDateTime().date(), QDate(2026, 3, 14));

        // an existing file is replaced only on "Да"; a cancel writes nothing
        const QByteArray before = [&] { QFile f(mw->exportFile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        // The question from the first export is removed, so that the count below covers the second
        // one alone.
        script.said.clear();
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")),
                         [&](TCompanyCard* c) { c->Tab(QStringLiteral("payments"))->ExportButton->trigger(); }));
        // Exactly one question, the one about replacing the file. A second, offering to open the
        // result, would mean that the export went ahead.
        QCOMPARE(said(TMessageScript::Question).size(), 1);
        QVERIFY(said(TMessageScript::Question)[0].contains(QStringLiteral("уже существует")));
        QFile again(mw->exportFile);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // Compared byte by byte, so even a rewrite with the same rows would be likely to show.
        QCOMPARE(again.readAll(), before);
        mw->exportFile = dir.filePath(QStringLiteral("cancelled.xlsx"));
        mw->exportFile.clear();
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")),
                         [&](TCompanyCard* c) { c->Tab(QStringLiteral("payments"))->ExportButton->trigger(); }));
        // The folder still holds the first export only, so the cancelled one has left no file, not
        // even an empty one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ListFinans.xlsx"});
    }

    void exportToUnwritablePath()
    {
        // No folder can be created under /proc, whatever rights the process has, so writing fails
        // even when the tests run as root.
        mw->exportFile = QStringLiteral("/proc/tavrin-no-such-folder/list.xlsx");
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")),
                         [&](TCompanyCard* c) { c->Tab(QStringLiteral("payments"))->ExportButton->trigger(); }));
        const QStringList plain = said(TMessageScript::Plain);
        QCOMPARE(plain.size(), 1);
        QVERIFY(plain[0].startsWith(QStringLiteral("Экспорт не выполнен: ")));
        // After a failure there is nothing to open, so the offer to view the file must not appear.
        QVERIFY(said(TMessageScript::Question).isEmpty());
        QVERIFY(!QFile::exists(mw->exportFile));
    }

    // --- dialling ---

    void dial_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dialled");
        QTest::addColumn<int>("personShown");
        // Counterparty 1 has its own number 111, but the one marked as main is 222 of person 801.
        // The mark wins, and the person is found through the number although none was given.
        QTest::newRow("the main phone of the counterparty") << 1 << 0 << "" << "222" << 801;
        // Neither 333 nor 444 of person 802 is marked as main, so the one with the lower id is
        // expected.
        QTest::newRow("a person without a main phone") << 0 << 802 << "" << "333" << 802;
        // Counterparty 2 has no phones. The softphone opens all the same, with an empty number and
        // no person.
        QTest::newRow("no phone at all") << 2 << 0 << "" << "" << 0;
        // A number handed over is dialled as written, with its space, and is not matched to a
        // person, even though the counterparty has a main phone.
        QTest::newRow("a given number") << 1 << 0 << "+7 999" << "+7 999" << 0;
    }
    void dial()
    {
        QFETCH(int, company);
        QFETCH(int, person);
        QFETCH(QString, number);
        QFETCH(QString, dialled);
        QFETCH(int, personShown);
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = 1 WHERE ID_MANAGER = 10");
        // Switched on only around the call. Both dialling tests do this, so the other tests run
        // with the panel off.
        frm_ConectWindow->ShowPhonePanel = true;
        mw->DialPhoneNumber(company, person, 10, number);
        frm_ConectWindow->ShowPhonePanel = false;
        QVERIFY(frm_SoftPhone);
        QVERIFY(frm_SoftPhone->isVisible());
        QCOMPARE(frm_SoftPhone->findChild<QLineEdit*>(QStringLiteral("FEdtSipUri"))->text(), dialled);
        // 0 stands for an empty query, that is, no person shown. It matches the 0 in the data
        // rows.
        const int shownPerson = frm_SoftPhone->ADOQuery_CL_LIST_INSERT->isEmpty()
                                    ? 0
                                    : frm_SoftPhone->ADOQuery_CL_LIST_INSERT->fieldByName(QStringLiteral("ID_CONTACT_MAN")).asInteger();
        QCOMPARE(shownPerson, personShown);
        QVERIFY(script.said.empty());
        // Closing only hides the window, which is why the next line can still ask it. The object
        // stays for the following data row.
        mw->CloseSoftPhone();
        QVERIFY(!frm_SoftPhone->isVisible());
    }

    void dialWithoutLine()
    {
        exec("UPDATE MANAGERS SET ID_LIST_SIP_CHANEL = NULL WHERE ID_MANAGER = 10");
        // Removes the softphone left over from dial. The last check can then tell that this call,
        // made without a line, has created no new one.
        delete frm_SoftPhone;
        frm_ConectWindow->ShowPhonePanel = true;
        mw->DialPhoneNumber(1, 0, 10, QString());
        frm_ConectWindow->ShowPhonePanel = false;
        QVERIFY(!frm_SoftPhone);
    }

    // --- the main page control ---

    void pageChange_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("forgotten");   // the forgotten panel shown ("" none)
        QTest::addColumn<bool>("filterBox");
        QTest::addColumn<bool>("addBox");
        QTest::addColumn<QColor>("colour");
        // The rows show which parts belong to which pages: a forgotten panel on 0 to 3, the filter
        // box on 0 to 5, and the add box everywhere but on 8. Pages 0, 6 and 9 share one colour.
        QTest::newRow("0") << 0 << "КОНТРАГЕНТЫ" << "GroupBoxFogotenCompany" << true << true << QColor(64, 64, 255);
        QTest::newRow("1") << 1 << "ЗАДАЧИ" << "GroupBoxFogotenTask" << true << true << QColor(0, 128, 0);
        QTest::newRow("2") << 2 << "СДЕЛКИ" << "GroupBoxFogotenDeals" << true << true << QColor(168, 3, 203);
        QTest::newRow("3") << 3 << "ПРОЦЕССЫ" << "GroupBoxFogotenProject" << true << true << QColor(56, 86, 141);
        QTest::newRow("4") << 4 << "ДОКУМЕНТЫ" << "" << true << true << QColor(21, 138, 255);
        QTest::newRow("5") << 5 << "ФИНАНСЫ" << "" << true << true << QColor(95, 67, 124);
        QTest::newRow("6") << 6 << "СКЛАД" << "" << false << true << QColor(64, 64, 255);
        QTest::newRow("7") << 7 << "РАССЫЛКА" << "" << false << true << QColor(2, 141, 153);
        QTest::newRow("8") << 8 << "АНАЛИТИКА" << "" << false << false << QColor(210, 105, 0);
        QTest::newRow("9") << 9 << "БИБЛИОТЕКА" << "" << false << true << QColor(64, 64, 255);
    }
    void pageChange()
    {
        QFETCH(int, page);
        QFETCH(QString, title);
        QFETCH(QString, forgotten);
        QFETCH(bool, filterBox);
        QFETCH(bool, addBox);
        QFETCH(QColor, colour);
        // Setting the index a tab widget already has sends no signal. Going to another page first
        // makes sure that the change to the tested page really happens, page 0 included.
        ui()->suiPageControl1->setCurrentIndex(page == 0 ? 1 : 0);
        ui()->suiPageControl1->setCurrentIndex(page);
        QCOMPARE(ui()->Label_module->text(), title);
        // isHidden looks at the panel's own state, while isVisible would be false whenever the
        // main window is not on screen. With an empty name in the data row no panel matches, so
        // all four must be hidden.
        for (QWidget* panel : {static_cast<QWidget*>(ui()->GroupBoxFogotenCompany), static_cast<QWidget*>(ui()->GroupBoxFogotenTask),
                               static_cast<QWidget*>(ui()->GroupBoxFogotenDeals), static_cast<QWidget*>(ui()->GroupBoxFogotenProject)})
            QCOMPARE(!panel->isHidden(), panel->objectName() == forgotten);
        QCOMPARE(!ui()->box_menu_filter->isHidden(), filterBox);
        QCOMPARE(!ui()->box_menu_add->isHidden(), addBox);
        QCOMPARE(ui()->GroupBoxNameOfModule->color(), colour);
        QCOMPARE(ui()->box_menu_add->color(), colour);
        // The search menu may have fewer pages than the main control, so the two are compared only
        // where a matching page exists.
        if (page < ui()->PageControlSerhMenu->count())
            QCOMPARE(ui()->PageControlSerhMenu->currentIndex(), page);
    }

    // --- small entry points ---

    void contactPersons()
    {
        QCOMPARE(mw->FindContactPersonId(QStringLiteral("Сидоров"), 1), 802);
        // The name exists, but with counterparty 1. The search is bound to the counterparty and
        // gives 0 here.
        QCOMPARE(mw->FindContactPersonId(QStringLiteral("Сидоров"), 2), 0);
        // An unknown name gives 0, and opening a card for person 0 ends in a message instead of an
        // empty card.
        mw->OpenContactPersonCard(mw->FindContactPersonId(QStringLiteral("Никто"), 1), 1, false);
        QCOMPARE(said(TMessageScript::Info), QStringList{"Неверно указано контактное лицо, поле не заполнено."});
        // The parts are joined as they are, with nothing added, and letters in the number are
        // kept.
        QCOMPARE(Tfrm_MainWindow::JoinPhoneParts(QStringLiteral("+7"), QStringLiteral("(495)"), QStringLiteral("Ёж-12")),
                 QStringLiteral("+7(495)Ёж-12"));
        QCOMPARE(Tfrm_MainWindow::JoinPhoneParts(QString(), QString(), QStringLiteral("123")), QStringLiteral("123"));
    }

    // --- the custom-fields tab and the tab trash ---

    void customFieldsTabBuiltOnce()
    {
        int rowsFirst = 0, rowsSecond = 0;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) {
            QWidget* extra = c->findChild<QWidget*>(QStringLiteral("cxTabSheet_add_fields"));
            c->cxPageControl1->setCurrentWidget(extra);
            rowsFirst = c->GridDBCardView_ADD_FIELD->rows().size();
            // Leaving the page and coming back repeats the page change that builds the rows. Built
            // again, they would be there twice and the two counts would differ.
            c->cxPageControl1->setCurrentIndex(0);
            c->cxPageControl1->setCurrentWidget(extra);
            rowsSecond = c->GridDBCardView_ADD_FIELD->rows().size();
            QVERIFY(c->CustomFieldRowsBuilt);
        }));
        QCOMPARE(rowsSecond, rowsFirst);
    }

    void tabTrash_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("trash");
        QTest::newRow("own document") << 1 << 401 << "Отправить указанную позицию в корзину ?" << 1;
        QTest::newRow("another user's document")
            << 6 << 402 << "У Вас недостаточно прав на редактирование данной позиции." << 0;
    }
    void tabTrash()
    {
        QFETCH(int, company);
        QFETCH(int, key);
        QFETCH(QString, message);
        QFETCH(int, trash);
        const auto saved = DataModule1->ModuleRights;
        // The module's right is granted for both data rows, so the refusal for document 402 can
        // only come from its owner being another user.
        DataModule1->ModuleRights[4].SendTrash = true;
        // The yes to the question about the trash. For the other user's document the question is
        // never reached, as its first message is already the refusal.
        script.answers = {true};
        int rowsLeft = -1;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(company)), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(QStringLiteral("documents"));
            c->cxPageControl1->setCurrentWidget(t->Page);
            // The command works on the focused row, and the list of each counterparty has just one
            // document.
            t->View->setFocusedRowIndex(0);
            t->TrashButton->trigger();
            rowsLeft = t->View->rowCount();
        }));
        DataModule1->ModuleRights = saved;
        QCOMPARE(script.texts().value(0), message);
        // A document that was never in the trash may hold NULL, which counts as 0 here.
        QCOMPARE(stored(QStringLiteral("SELECT coalesce(TRASH, 0) FROM LIST_DOCUMENTS WHERE ID_DOC = %1").arg(key)).toInt(), trash);
        // A trashed document leaves the list at once, while the card is still open. A refused one
        // stays.
        QCOMPARE(rowsLeft, trash ? 0 : 1);
        exec("UPDATE LIST_DOCUMENTS SET TRASH = 0");
    }

    void editGuardAndStatus()
    {
        // another user's document: no editor, the tab's note shown; a move hides it again
        bool allowed = true, noteShown = false, noteAfterMove = true;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 6 AS ID_COMPANY")), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(QStringLiteral("documents"));
            c->cxPageControl1->setCurrentWidget(t->Page);
            t->View->setFocusedRowIndex(0);
            // Asks the card the way the grid does before it opens an editor. Besides the answer
            // false, the call also brings up the note.
            allowed = c->TabEditing(*t);
            noteShown = t->ReadOnlyNote->isVisible();
            // Closing and opening the list again makes the card see a new current row, which has
            // to take the note away even though the document is the same.
            t->List->close();
            t->List->open();
            noteAfterMove = t->ReadOnlyNote->isVisible();
        }));
        QVERIFY(!allowed);
        QVERIFY(noteShown);
        QVERIFY(!noteAfterMove);
        // the state column of one's own document is stored at once; another column waits
        bool saveAfterState = true, saveAfterNote = false;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 1 AS ID_COMPANY")), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(QStringLiteral("documents"));
            c->cxPageControl1->setCurrentWidget(t->Page);
            // The grid's part is played by hand: the field is changed first, then the card is told
            // which column it was. A save button that is off afterwards means the change has
            // already been stored.
            t->List->edit();
            t->List->fieldByName(QStringLiteral("ID_PRIZNZK_DOC")).setValue(3);
            c->TabStatusChanged(*t, QStringLiteral("ID_PRIZNZK_DOC"));
            saveAfterState = t->SaveButton->isEnabled();
            t->List->edit();
            t->List->fieldByName(QStringLiteral("NUMBER_DOC")).setValue(QStringLiteral("7"));
            c->TabStatusChanged(*t, QStringLiteral("NUMBER_DOC"));
            saveAfterNote = t->SaveButton->isEnabled();
            // The number is only pending. Dropped here, it cannot be stored when the card closes,
            // and the last check of the test finds the column still NULL.
            t->List->cancel();
        }));
        QVERIFY(!saveAfterState);
        QVERIFY(saveAfterNote);
        QCOMPARE(stored("SELECT ID_PRIZNZK_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 401").toInt(), 3);
        QVERIFY(stored("SELECT NUMBER_DOC FROM LIST_DOCUMENTS WHERE ID_DOC = 401").isNull());
    }

    void emptyTabTrash()
    {
        const auto saved = DataModule1->ModuleRights;
        // Granted, so that the message about no chosen position cannot be hidden behind a refusal
        // by rights. Counterparty 2 has no stock documents, so there is no row to send.
        DataModule1->ModuleRights[6].SendTrash = true;
        QVERIFY(withCard(otherList(QStringLiteral("SELECT 2 AS ID_COMPANY")), [&](TCompanyCard* c) {
            TCardTab* t = c->Tab(QStringLiteral("stock"));
            c->cxPageControl1->setCurrentWidget(t->Page);
            t->TrashButton->trigger();
        }));
        DataModule1->ModuleRights = saved;
        QCOMPARE(said(TMessageScript::Info), QStringList{"Позиция не выбрана. Укажите позицию и повторите попытку."});
    }

    // --- design mode and the pictures of both cards ---

    void designMode()
    {
        for (auto [id, name] : {std::pair{1, "yur"}, std::pair{2, "fiz"}}) {
            bool done = false;
            // Set up before the call below, which blocks while the form is open. The helper finds
            // the card by its type and sets done, which shows that the checks inside have run at
            // all.
            testenv::whenModalShows([](QWidget* w) { return qobject_cast<TCompanyCard*>(w) != nullptr; },
                                    [&](QWidget* w) {
                                        auto* c = static_cast<TCompanyCard*>(w);
                                        QVERIFY(c->DesignMode);
                                        QVERIFY(!c->GroupBoxConig->isHidden());
                                        QVERIFY(c->ADOQuery1_contact->SQL().text().isEmpty());   // no list built
                                        QVERIFY(!c->findChild<QWidget*>(QStringLiteral("cxTabSheet_tasks"))->isEnabled());
                                        QVERIFY(!c->findChild<QWidget*>(QStringLiteral("EditCOMPANY_NAME"))->isEnabled());
                                        testenv::grabTo(c, QStringLiteral("company_card_%1_design.png").arg(QLatin1String(name)));
                                    },
                                    done);
            DataModule1->OpenFormInDesignMode(id, QByteArray(), true, QStringLiteral("False"));
            QVERIFY(done);
        }
    }

    void grabEveryPage()
    {
        // The id chooses the card: counterparty 1 is a legal entity and 2 a private person.
        // Nothing is compared here. The test shows that every page of both cards can be turned to
        // and drawn, and leaves the pictures to be looked at.
        for (auto [id, name] : {std::pair{1, "yur"}, std::pair{2, "fiz"}})
            QVERIFY(withCard(otherList(QStringLiteral("SELECT %1 AS ID_COMPANY").arg(id)), [&](TCompanyCard* c) {
                for (int page = 0; page < c->cxPageControl1->count(); ++page) {
                    c->cxPageControl1->setCurrentIndex(page);
                    testenv::grabTo(c, QStringLiteral("company_card_%1_page%2.png").arg(QLatin1String(name)).arg(page));
                }
            }));
    }
};

// Creates the QApplication before initTestCase and runs the slots in the order they are declared.
// That order matters: dialWithoutLine comes after dial, and layoutsApart has to find the designed
// widths untouched. The include below is needed because the class with Q_OBJECT is declared in
// this source and not in a header.
QTEST_MAIN(TestCompanyCard)
#include "tst_companycard.moc"
