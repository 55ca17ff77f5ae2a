// Card openers and dialog launchers of the data module, with the real windows the modules
// hook (fixture windows for those still to come): the checks on the caller's list, the fields each window
// is given, the global pointer while it is shown, its deletion, its result, the
// failure texts; the counterparties outside a list and the window that lists them;
// the telephony services (SIP line check, the softphone's commands, the phone status,
// the phone window's log setting), against a real PostgreSQL.
#include "CoreFixtures.h"
#include "ProjectCardHooks.h"
#include "DealCardHooks.h"
#include "FinanceHooks.h"
#include "FixtureWindows.h"
#include "MainWindowLink.h"
#include "MessageSeam.h"
#include "NeighbourServices.h"
#include "ui_Tfrm_InsertCompany.h"
#include "Tfrm_InsertCompany.h"
#include "NewCounterpartyHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "StockWindowHooks.h"
#include "TaskCardHooks.h"
#include "Tfrm_SearchCompanyAccessLimited.h"
#include "Tfrm_SetStockDocEntity.h"
#include "Tfrm_SoftPhone.h"
#include "Tfrm_StockDocCard.h"
#include "grid/Editors.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/TableView.h"
#include "ui_Tfrm_SearchCompanyAccessLimited.h"
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <optional>

// fixture specs are written with designated initializers that name only what they need
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using testwin::Record;
using testwin::Spec;

namespace {

// the main window as the core sees it: what the openers hand over to it
class FakeLink : public TMainWindowLink {
public:
    // The connection events are ignored; only the company card and phone status calls leave a
    // trace that a test can check.
    void ADOConnection1AfterConnect(QObject*) override {}
    void ADOConnection1BeforeDisconnect(QObject*) override {}
    void ADOConnection1AfterDisconnect(QObject*) override {}
    void OpenCompanyCard(ado::DataSource* source) override { companyCards << source; }
    void ShowPhoneStatusMessage(bool on, const QString& text) override { statuses << qMakePair(on, text); }
    // Only the pointers are kept, for comparing identity. The sources live on a test's stack, and
    // init() replaces the whole link, so no entry is carried into the next test.
    QList<ado::DataSource*> companyCards;
    QList<QPair<bool, QString>> statuses;
};

// Rows is an open query with one row, Empty an open one without rows, Closed has its SQL set but
// was not opened, and NoList is a null pointer. The data tables carry the state as an int, hence
// the casts on both sides.
enum ListState { Rows, Empty, Closed, NoList };

// The tail of the error text for a class without a hook. The tests put the class name in front of
// it, so "Tfrm_Nowhere" gives "Tfrm_Nowhere: окно не подключено к программе.".
const QString NotConnected = QStringLiteral(": окно не подключено к программе.");

// the first button of a real card's editor, as it was while the card was up
struct ButtonSeen {
    // Two separate facts, because the cards differ: the task card hides its counterparty button,
    // while the project card leaves it in place and disables it.
    bool hidden = false;
    bool enabled = false;
};

// watches the real card of the class and reads its editor's first button once it is up
void watchEditorButton(const QString& className, const QString& editor, ButtonSeen& seen)
{
    // The callback runs later, while the opener blocks on the card, so `seen` is held by reference
    // and must outlive the opener call; the editor name is copied.
    testwin::watch(className, [editor, &seen](QDialog* w) {
        QAbstractButton* button = EditorButtonOf(w->findChild<QWidget*>(editor), 0);
        QVERIFY(button);
        // isHidden() tells whether the button itself was hidden, whereas isVisible() would also
        // depend on its parents being shown.
        seen = {button->isHidden(), button->isEnabled()};
    });
}

} // namespace

// Qt Test runs initTestCase once and init and cleanup around each data row. The database filled at
// the start is therefore shared by all tests, and a test that changes it has to put it back, while
// the message script, the link and the lists start afresh for each row.
class TestOpeners : public QObject {
    Q_OBJECT
    TMessageScript script;
    FakeLink link;
    ado::ConnectionSettings db;
    // Owns the queries that list() hands out as raw pointers. cleanup() empties it after each row,
    // while the connection they were built on still exists.
    QList<std::shared_ptr<ado::Query>> lists;

    // Takes the database name from `db`, so it works only after initTestCase has stored the
    // settings. It does not go through the data module's connection.
    void exec(const QString& sql) { testdb::execAsOwner(db.database, sql); }
    QVariant scalar(const QString& sql)
    {
        // A new query for each call, so the value reflects the database at that moment;
        // newCounterparty relies on this to count rows before and after the dialog.
        ado::Query q(DataModule1->ADOConnection1);
        q.setSql(sql);
        q.open();
        return q.value(0, 0);
    }

    // a caller's list in the given state; it lives until the test ends
    ado::Query* list(ListState state)
    {
        if (state == NoList)
            return nullptr;
        auto q = std::make_shared<ado::Query>(DataModule1->ADOConnection1);
        // WHERE false keeps the ID column but returns no row, which gives an active, empty list.
        // That must stay distinct from a closed one, since some openers report the two with
        // different texts.
        q->setSql(state == Empty ? QStringLiteral("SELECT 1 AS ID WHERE false") : QStringLiteral("SELECT 1 AS ID"));
        if (state != Closed)
            q->open();
        // Stored before the raw pointer is returned: without this entry the query would be
        // destroyed on leaving the function.
        lists << q;
        return q.get();
    }
    QStringList said(TMessageScript::Kind kind) const { return script.texts(kind); }
    // Every text whatever its kind, for the checks that an opener stayed silent and for texts
    // whose kind does not matter to the test.
    QStringList allSaid() const
    {
        QStringList out;
        for (const auto& s : script.said)
            out << s.text;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows open and close all through the run; with the default setting Qt would quit the
        // application when the last one closed.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        // The order matters: the module owns the connection, the connection needs the new
        // database's settings before it opens, and the inserts below need `db` to be filled.
        db = testdb::freshDatabase();
        DataModule1->ADOConnection1->setSettings(db);
        DataModule1->ADOConnection1->open();

        // counterparties for the search outside a list: "Альфа" 10..20 and 40, "Бета" 1..5
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES "
             "(3, 'Иванов', 'ivanov', 'True'), (4, 'Петров', 'petrov', 'True')");
        // Of ids 10..20 all belong to manager 3 except 12 and 15, which belong to manager 4, and
        // 15 is also in the trash. A list filtered by manager 3 thus misses both, but only 12
        // should be reported as outside it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, TRASH) "
             "SELECT i, 'Альфа ' || i, CASE WHEN i = 12 THEN 4 WHEN i = 15 THEN 4 ELSE 3 END, "
             "CASE WHEN i = 15 THEN 1 ELSE 0 END FROM generate_series(10, 20) i");
        // With a NULL manager the condition ID_MANAGER = 3 is not true, so this one is outside
        // that list too, and the hidden counterparties window has no manager name to show for it.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) VALUES (40, 'Альфа 40', NULL)");
        // Ids 101..105, all of manager 3, so a list filtered by that manager leaves none of them
        // out.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER) "
             "SELECT 100 + i, 'Бета ' || i, 3 FROM generate_series(1, 5) i");
        // the task the task card opens
        exec("INSERT INTO LIST_CONTACT_COMPANY (ID_CONTACT, ID_COMPANY, ID_MANAGER, ID_MANAGER_EXE, ID_VID_CONTACT, "
             "DATA_CONTACT, DATA_CONTACT_FINAL, PRIMECHANIE) VALUES "
             "(201, 10, 3, 3, 1, '2026-03-11 10:00', '2026-03-11 11:00', 'Позвонить')");
        // the deal the deal card opens
        exec("INSERT INTO LIST_DEAL (ID_DEAL, ID_COMPANY, ID_STATUS_DEAL) VALUES (5, 10, 1)");
        // SIP lines of users 21..24 and the phone settings of users 31..34
        exec("INSERT INTO LIST_SIP_CHANEL (ID_LIST_SIP_CHANEL, NAME_SIP_CHANEL, SIP_DOMAIN) VALUES (5, 'Офис', 'sip.local')");
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_LIST_SIP_CHANEL) VALUES "
             "(21, 'Без линии', 'u21', 'True', NULL), (22, 'Линия 0', 'u22', 'True', 0), "
             "(23, 'С линией', 'u23', 'True', 5), (24, 'Удалённая линия', 'u24', 'True', 999)");
        // User 31 is left out on purpose: sipLogForm needs one user without a settings row beside
        // the 'True', 'False' and NULL ones.
        exec("INSERT INTO LIST_SIP_PHONE_CONFIG (ID_SIP_MANAGER, IS_LOG_FORM) VALUES "
             "(32, 'True'), (33, 'False'), (34, NULL)");
    }
    void cleanupTestCase()
    {
        // The connection belongs to the data module, so it is closed while the module still
        // exists.
        DataModule1->ADOConnection1->close();
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        testwin::reset();
        // Assigning a new object drops the calls recorded by the previous test, so the tests can
        // compare whole lists and exact counts.
        link = FakeLink();
        MainWindowLink = &link;
    }
    void cleanup()
    {
        // The queries go first, while the module's connection is still open; then the records, the
        // link and the message script are taken down so that nothing recorded or installed here
        // reaches the next row.
        lists.clear();
        testwin::reset();
        MainWindowLink = nullptr;
        InstallMessageScript(nullptr);
    }

    // The hook API itself: a class without a hook, the global pointer while shown,
    // fields as properties, components by name, handlers by name.
    void windowHooks()
    {
        try {
            // The constructor itself throws, so QFAIL is reached only if a window was made in
            // spite of the missing hook.
            TModalWindow missing(QStringLiteral("Tfrm_Nowhere"), true);
            QFAIL("a window without a hook was made");
        } catch (const TWindowError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Tfrm_Nowhere") + NotConnected);
        }

        testwin::install(QStringLiteral("Tfrm_Fixture"), Spec{.buttonEditors = {"Editor"}, .commands = {"Command"}});
        {
            // The inner block destroys the window before the records are read, which is what lets
            // `deleted` be checked below. The second argument decides whether the global pointer
            // names the window: false here, true in the next block.
            TModalWindow w(QStringLiteral("Tfrm_Fixture"), false);
            QVERIFY(!testwin::global(QStringLiteral("Tfrm_Fixture")));
            // Set returns the window, so calls can be chained; objects go through SetObject and
            // are later compared by pointer.
            w.Set("Number", 7).SetObject("Source", DataModule1);
            QCOMPARE(w.Get("Number").toInt(), 7);
            w.SetCommandEnabled(QStringLiteral("Command"), false);
            // Editor buttons are counted from 0 and the fixture's editor has two, so index 1 is
            // found and index 2 throws, like an unknown component or handler.
            QVERIFY(w.EditorButton(QStringLiteral("Editor"), 1));
            QVERIFY_THROWS_EXCEPTION(TWindowError, w.EditorButton(QStringLiteral("Editor"), 2));
            QVERIFY_THROWS_EXCEPTION(TWindowError, w.Component(QStringLiteral("Missing")));
            QVERIFY_THROWS_EXCEPTION(TWindowError, w.Invoke("NoSuchHandler"));
            // Nothing is clicked here: the fixture closes itself with Accepted.
            QCOMPARE(w.ShowModal(), int(QDialog::Accepted));
        }
        {
            TModalWindow w(QStringLiteral("Tfrm_Fixture"), true);
            w.ShowModal();
        }
        // Records come in the order the windows were shown: r[0] is the one without the global
        // pointer and with the fields set, r[1] the one with it.
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_Fixture"));
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[0].fields.value("Number").toInt(), 7);
        QCOMPARE(r[0].fields.value("Source").value<QObject*>(), static_cast<QObject*>(DataModule1));
        QVERIFY(r[0].disabled.contains("Command"));
        QVERIFY(!r[0].globalNamedIt);
        QVERIFY(r[1].globalNamedIt);
        QVERIFY(r[0].deleted && r[1].deleted);
    }

    void taskCard_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("companyButton");
        QTest::addColumn<bool>("shown");
        // The button flag varies only for a list with rows; in the other three states no card
        // appears, so there is no button to look at.
        QTest::newRow("rows, company button shown") << int(Rows) << true << true;
        QTest::newRow("rows, company button hidden") << int(Rows) << false << true;
        QTest::newRow("empty list") << int(Empty) << true << false;
        QTest::newRow("closed list") << int(Closed) << true << false;
        QTest::newRow("no list") << int(NoList) << true << false;
    }
    void taskCard()
    {
        QFETCH(int, state);
        QFETCH(bool, companyButton);
        QFETCH(bool, shown);
        // the real task card, its counterparty button read while it is up, closed unused
        tasks::InstallTaskCardWindows();
        // Must be declared before the opener runs, because the watcher writes to it from inside
        // the modal card.
        ButtonSeen button;
        watchEditorButton(QStringLiteral("Tfrm_TaskDescript"), QStringLiteral("DBButtonEdit_company"), button);
        ado::Query* tasks = list(ListState(state));
        if (tasks) {
            // the card reads its task from the list's current row
            tasks->close();
            // list() made a query that returns only an ID, too little for the real card, so the
            // text is replaced by one over the task table. The query was closed first and is
            // reopened below except for the Closed state, which keeps each state as it was asked
            // for. Contact 201 is the row inserted in initTestCase.
            tasks->setSql(state == Empty ? QStringLiteral("SELECT * FROM LIST_CONTACT_COMPANY WHERE false")
                                         : QStringLiteral("SELECT * FROM LIST_CONTACT_COMPANY WHERE ID_CONTACT = 201"));
            if (state != Closed)
                tasks->open();
        }
        // For NoList the source is built on a null query, so the opener gets both a source without
        // data and a null list.
        ado::DataSource source(tasks);
        grid::TableView view;
        DataModule1->OpenTaskCard(&source, tasks, 1, companyButton, &view);
        // The hook is taken away again because openerFailures depends on this class having none.
        // The records are still there to be read afterwards.
        RemoveWindowHook(QStringLiteral("Tfrm_TaskDescript"));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_TaskDescript"));
        // An empty, a closed and a missing list all give the same text here, unlike the payment
        // and stock document openers, which tell an empty list from an inactive one.
        if (!shown) {
            QVERIFY(r.isEmpty());
            QCOMPARE(said(TMessageScript::Plain), QStringList{"Список задач пуст, добавьте сначала новую задачу"});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].shown && r[0].globalNamedIt && r[0].deleted);
        // The three caller objects are compared by pointer: the card has to work on the caller's
        // own source, list and view.
        QCOMPARE(r[0].fields.value("CallerDataSource").value<QObject*>(), static_cast<QObject*>(&source));
        QCOMPARE(r[0].fields.value("CallerDataSet").value<QObject*>(), static_cast<QObject*>(tasks));
        QCOMPARE(r[0].fields.value("CallerView").value<QObject*>(), static_cast<QObject*>(&view));
        QCOMPARE(button.hidden, !companyButton);
        // The message argument prints whatever was said, joined with "|", so a failure shows the
        // unexpected text.
        QVERIFY2(allSaid().isEmpty(), qPrintable(allSaid().join(QLatin1Char('|'))));
    }

    // A window that cannot be created is reported with the opener's text.
    void openerFailures()
    {
        // A list with rows gets the calls past the openers' own checks, so that the missing window
        // is what fails.
        ado::Query* rows = list(Rows);
        ado::DataSource source(rows);
        // no hook at all
        DataModule1->OpenTaskCard(&source, rows, 1, true, nullptr);
        // This opener catches the error and says its own prefix followed by the error's text, so
        // the class name stands between two colons.
        QCOMPARE(said(TMessageScript::Info),
                 (QStringList{"Ошибка вызова окна [Подробней о задаче]: Tfrm_TaskDescript" + NotConnected}));
        // openers that do not guard their work let the error reach the caller
        QVERIFY_THROWS_EXCEPTION(TWindowError, DataModule1->OpenDealCard(3, rows));
        // The project card opener is not part of this check; the deal and payment openers pass the
        // TWindowError on and say nothing themselves.
        QVERIFY_THROWS_EXCEPTION(TWindowError, DataModule1->OpenPaymentCard(rows, 3, 1));
    }

    // A positive id is enough to open the card, even on an empty list, as id 7 shows. Id 0 opens
    // it only on a list with rows, and is refused on an empty or missing one, as -3 is on a closed
    // one.
    void projectCard_data()
    {
        QTest::addColumn<int>("projectId");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("companyButton");
        QTest::addColumn<bool>("opened");
        QTest::newRow("id 0 on a list with rows") << 0 << int(Rows) << true << true;
        QTest::newRow("id 0 on an empty list") << 0 << int(Empty) << true << false;
        QTest::newRow("id -3 on a closed list") << -3 << int(Closed) << true << false;
        QTest::newRow("id 0 without a list") << 0 << int(NoList) << true << false;
        QTest::newRow("id 7 on an empty list, button off") << 7 << int(Empty) << false << true;
    }
    void projectCard()
    {
        QFETCH(int, projectId);
        QFETCH(int, state);
        QFETCH(bool, companyButton);
        QFETCH(bool, opened);
        // the real project card, its counterparty button read while it is up, closed unused
        deals_projects::InstallProjectCardWindows();
        ButtonSeen button;
        watchEditorButton(QStringLiteral("Tfrm_Project"), QStringLiteral("DBEdit_project_company"), button);
        // Unlike the task card test, the plain one-column list is enough here, since the card only
        // has to open and be closed unused.
        ado::Query* projects = list(ListState(state));
        grid::TableView view;
        // no card and a card closed unused both give 0
        QCOMPARE(DataModule1->OpenProjectCard(projectId, projects, companyButton, &view), int(QDialog::Rejected));
        RemoveWindowHook(QStringLiteral("Tfrm_Project"));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_Project"));
        if (!opened) {
            QVERIFY(r.isEmpty());
            // the fourth letter is a Latin "e"
            QCOMPARE(said(TMessageScript::Info), QStringList{"Проeкт не выбран."});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].globalNamedIt && r[0].deleted);
        // The id reaches the card unchanged: with id 0 on a list with rows the field is 0 as well,
        // not an id looked up in the list by the opener.
        QCOMPARE(r[0].fields.value("ProjectId").toInt(), projectId);
        QCOMPARE(r[0].fields.value("CallerDataSet").value<QObject*>(), static_cast<QObject*>(projects));
        QCOMPARE(r[0].fields.value("CallerView").value<QObject*>(), static_cast<QObject*>(&view));
        // The button is disabled rather than hidden, so `enabled` is the field to read here.
        QCOMPARE(button.enabled, companyButton);
        QVERIFY(allSaid().isEmpty());
    }

    // Only the id varies, since the list always has rows: 0 and -1 are refused although a row is
    // available. Deal 5 is the one inserted in initTestCase.
    void dealCard_data()
    {
        QTest::addColumn<int>("dealId");
        QTest::newRow("no deal") << 0;
        QTest::newRow("negative id") << -1;
        QTest::newRow("deal 5") << 5;
    }
    void dealCard()
    {
        QFETCH(int, dealId);
        // the real deal card, closed unused
        deals_projects::InstallDealCardWindows();
        // Without a callback the watch just records the card and lets it close unused.
        testwin::watch(QStringLiteral("Tfrm_DealCard"));
        ado::Query* deals = list(Rows);
        DataModule1->OpenDealCard(dealId, deals);
        RemoveWindowHook(QStringLiteral("Tfrm_DealCard"));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_DealCard"));
        // The refusal comes before any window is shown, so there is no record at all, only the
        // info text.
        if (dealId <= 0) {
            QVERIFY(r.isEmpty());
            QCOMPARE(said(TMessageScript::Info), QStringList{"Сделка не выбрана."});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].globalNamedIt && r[0].deleted);
        QCOMPARE(r[0].fields.value("DealId").toInt(), dealId);
        QCOMPARE(r[0].fields.value("CallerDataSet").value<QObject*>(), static_cast<QObject*>(deals));
        QVERIFY(allSaid().isEmpty());
    }

    // An empty message column means that the card is expected; a text means that it is not and
    // that exactly this text is said.
    void paymentCard_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("main window") << int(Rows) << 1 << "";
        QTest::newRow("counterparty card") << int(Rows) << 2 << "";
        QTest::newRow("empty list") << int(Empty) << 1 << "Список финансов пуст, добавьте сначала новый приход/расход";
        QTest::newRow("closed list") << int(Closed) << 1 << "Список финансов не активен, позиция не выбрана.";
        QTest::newRow("no list") << int(NoList) << 2 << "Список финансов не активен, позиция не выбрана.";
    }
    void paymentCard()
    {
        QFETCH(int, state);
        QFETCH(int, mode);
        QFETCH(QString, message);
        // the real editing card, its counterparty buttons read while it is up, closed unused
        finance::InstallFinanceWindows();
        // The list starts empty and gains two entries only when the card really comes up, so the
        // comparison with two values also fails if the watcher did not run.
        QList<bool> buttonsHidden;
        testwin::watch(QStringLiteral("Tfrm_UpdateMany"), [&buttonsHidden](QDialog* w) {
            for (int i : {0, 1})
                buttonsHidden << EditorButtonOf(w->findChild<QWidget*>(QStringLiteral("cxDBButtonEdit1")), i)->isHidden();
        });
        ado::Query* payments = list(ListState(state));
        DataModule1->OpenPaymentCard(payments, 77, mode);
        RemoveWindowHook(QStringLiteral("Tfrm_UpdateMany"));
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_UpdateMany"));
        if (!message.isEmpty()) {
            QVERIFY(r.isEmpty());
            QCOMPARE(said(TMessageScript::Plain), QStringList{message});
            return;
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].globalNamedIt && r[0].deleted);
        QCOMPARE(r[0].fields.value("CallerQuery").value<QObject*>(), static_cast<QObject*>(payments));
        QCOMPARE(r[0].fields.value("PaymentId").toInt(), 77);
        QCOMPARE(r[0].fields.value("CallerKind").toInt(), mode);
        // Both buttons depend on the mode alone: mode 1 expects {false, false}, mode 2, opened
        // from the counterparty card, expects both hidden.
        QCOMPARE(buttonsHidden, (QList<bool>{mode == 2, mode == 2}));
    }

    void stockDocCard_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("printOnly");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<int>("kind");        // the kind button clicked in the chooser, 0: closed unused
        QTest::addColumn<int>("entity");      // -1: no card
        QTest::addColumn<QString>("message");
        QTest::newRow("open a document") << int(Rows) << false << false << false << 0 << 0 << "";
        // A new document is allowed on an empty list, where opening an existing one is refused; a
        // closed list refuses both. The kind clicked becomes the card's Entity, so 3 appears in
        // both columns.
        QTest::newRow("new on an empty list") << int(Empty) << true << false << false << 3 << 3 << "";
        QTest::newRow("new, counterparty locked") << int(Rows) << true << false << true << 5 << 5 << "";
        QTest::newRow("kind chooser closed, empty list") << int(Empty) << true << false << false << 0 << -1 << "";
        QTest::newRow("kind chooser closed, list with rows") << int(Rows) << true << false << false << 0 << -1 << "";
        QTest::newRow("print only") << int(Rows) << false << true << false << 0 << 0 << "";
        QTest::newRow("empty list")
            << int(Empty) << false << false << false << 0 << -1
            << "Список складских документов пуст, добавьте сначала новый документ";
        QTest::newRow("closed list")
            << int(Closed) << false << false << false << 0 << -1
            << "Список складских документов не активен, позиция не выбрана.";
        QTest::newRow("new on a closed list")
            << int(Closed) << true << false << false << 1 << -1
            << "Список складских документов не активен, позиция не выбрана.";
    }
    void stockDocCard()
    {
        QFETCH(int, state);
        QFETCH(bool, isNew);
        QFETCH(bool, printOnly);
        QFETCH(bool, lock);
        QFETCH(int, kind);
        QFETCH(int, entity);
        QFETCH(QString, message);
        // the real kind chooser: the kind's button clicked, or closed unused
        stock::InstallStockWindows();
        // Both watches are set before the opener is called, since chooser and card come up one
        // after the other within that single call.
        testwin::watch(QStringLiteral("Tfrm_SetStockDocEntity"), [kind](QDialog* w) {
            if (kind > 0)
                static_cast<Tfrm_SetStockDocEntity*>(w)->KindButtons().at(kind - 1)->click();
        });
        // the real card: its counterparty buttons read while shown
        QList<bool> companyButtonsHidden;
        testwin::watch(QStringLiteral("Tfrm_StockDocCard"), [&companyButtonsHidden](QDialog* w) {
            // Only the first two buttons are governed by the lock; mid(0, 2) leaves out whatever
            // follows them.
            for (QAbstractButton* b : static_cast<Tfrm_StockDocCard*>(w)->cxDBButtonEditCompany->buttons().mid(0, 2))
                companyButtonsHidden << b->isHidden();
        });
        ado::Query* docs = list(ListState(state));
        // The arguments are chosen to be told apart in the card's fields: 9 ends up in CompanyId,
        // 31 in StockDocId, and the caller kind is 2 for a new document and 0 for an existing one.
        DataModule1->OpenStockDocCard(docs, 9, printOnly, lock, isNew ? 2 : 0, isNew, 31);

        const QList<Record> choosers = testwin::recordsOf(QStringLiteral("Tfrm_SetStockDocEntity"));
        const QList<Record> cards = testwin::recordsOf(QStringLiteral("Tfrm_StockDocCard"));
        const QStringList expectedMessages = message.isEmpty() ? QStringList{} : QStringList{message};
        // The check runs for every row, so the rows without a message also prove that no plain
        // message was said.
        QCOMPARE(said(TMessageScript::Plain), expectedMessages);
        // The refusal is looked for among all kinds: the line above requires the plain messages of
        // this row to be empty, so this text comes as another kind.
        if (printOnly)   // the card's own print ran, refused here: document 31 has no header
            QVERIFY(allSaid().contains(QStringLiteral("Заполните графу [Контрагент]\nЗаполните графу [Статус]\n"
                                                      "Заполните графу [Тип]\nЗаполните графу [№ документа]")));
        // The condition groups as (message.isEmpty() && isNew) ? 1 : 0. For "new on a closed list"
        // the message is set, so no chooser is expected even though the row names kind 1: the list
        // is checked before the kind is asked.
        QCOMPARE(choosers.size(), message.isEmpty() && isNew ? 1 : 0);
        for (const Record& c : choosers)
            QVERIFY(c.shown && c.deleted && !c.globalNamedIt);
        // Two different reasons for no record: entity -1 means that the opener stopped before the
        // card, print only means that the card did its work without being shown.
        if (entity < 0 || printOnly) {   // printing only: the card is never shown
            QVERIFY(cards.isEmpty());
            return;
        }
        QCOMPARE(cards.size(), 1);
        const Record& card = cards[0];
        QVERIFY(card.deleted);
        QVERIFY(!card.globalNamedIt);   // held by the opener only
        QVERIFY(card.shown);
        QCOMPARE(card.fields.value("IsNew").toBool(), isNew);
        QCOMPARE(card.fields.value("ListQuery").value<QObject*>(), static_cast<QObject*>(docs));
        QCOMPARE(card.fields.value("CompanyId").toInt(), 9);
        QCOMPARE(card.fields.value("StockDocId").toInt(), 31);
        // For an existing document the chooser is skipped and Entity stays 0; for a new one it is
        // the number of the button clicked.
        QCOMPARE(card.fields.value("Entity").toInt(), entity);
        QCOMPARE(card.fields.value("CallerKind").toInt(), isNew ? 2 : 0);
        // The lock flag hides both buttons together: {true, true} only in the "counterparty
        // locked" row.
        QCOMPARE(companyButtonsHidden, (QList<bool>{lock, lock}));
    }

    void stockDocCardWithoutWindow()
    {
        // Takes the window away for the length of this scope. Here the opener catches the error
        // and reports it as a plain message, where the deal and payment openers let it through.
        testwin::WithoutWindow missing(QStringLiteral("Tfrm_StockDocCard"));
        ado::Query* docs = list(Rows);
        DataModule1->OpenStockDocCard(docs, 0, false, false, 0, false, 1);
        // The comparison is exact, including the two spaces before the class name.
        QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна  Tfrm_StockDocCard" + NotConnected});
    }

    // The real dialog: a counterparty added (the next-step chooser closed) gives its new
    // id, one closed unused gives -1, a missing one is said.
    void newCounterparty_data()
    {
        QTest::addColumn<QString>("how");   // "add", "close", "missing"
        QTest::newRow("added") << "add";
        QTest::newRow("closed without saving") << "close";
        QTest::newRow("no dialog") << "missing";
    }
    void newCounterparty()
    {
        QFETCH(QString, how);
        counterparties::InstallNewCounterpartyWindows();
        // An optional lets the guard exist only in the "missing" row and still live to the end of
        // the function, past the dialog call.
        std::optional<testwin::WithoutWindow> missing;
        if (how == QLatin1String("missing"))
            missing.emplace(QStringLiteral("Tfrm_InsertCompany"));
        // `how` is captured by value. In the "close" row the callback returns without touching the
        // dialog, which then closes unsaved.
        testwin::watch(QStringLiteral("Tfrm_InsertCompany"), [how](QDialog* w) {
            if (how != QLatin1String("add"))
                return;
            auto* d = static_cast<Tfrm_InsertCompany*>(w);
            d->ui->ComboBox_FORM_YUR->setCurrentText(QStringLiteral("ООО"));
            // Replaces the preset name passed to the dialog, which is why the saved name checked
            // below has no legal form or quotes in it.
            d->ui->Memo_name->setText(QStringLiteral("Ромашка"));
            d->ui->Edit_code_cont_1->setText(QStringLiteral("+7"));
            d->ui->Edit_code_citi_1->setText(QStringLiteral("495"));
            d->ui->Edit_telepone->setText(QStringLiteral("1234567"));
            d->AddClick();
        });
        // With the first argument false the dialog goes on to the next-step chooser after saving.
        // Its own close button is clicked, so no next step is started and the call can return.
        testwin::watch(QStringLiteral("Tfrm_SelectTipRun"), [](QDialog* w) {
            w->findChild<QPushButton*>(QStringLiteral("ButtonClose"))->click();
        });
        // Counting before and after shows whether a row was really written, independently of the
        // id the dialog returns.
        const int before = scalar("SELECT count(*) FROM COMPANY").toInt();
        const int result = DataModule1->RunNewCounterpartyDialog(false, true, QStringLiteral("ООО «Ромашка»"));
        const int after = scalar("SELECT count(*) FROM COMPANY").toInt();
        const QList<Record> r = testwin::recordsOf(QStringLiteral("Tfrm_InsertCompany"));
        if (how == QLatin1String("missing")) {
            QCOMPARE(result, -1);
            QVERIFY(r.isEmpty());
            QCOMPARE(said(TMessageScript::Plain), QStringList{"Ошибка вызова окна Tfrm_InsertCompany" + NotConnected});
            return;
        }
        if (how == QLatin1String("add")) {
            QCOMPARE(after, before + 1);
            // Reading the name back by the returned id proves that the result is the key of the
            // new row and not merely some positive number.
            QCOMPARE(scalar(QStringLiteral("SELECT COMPANY_NAME FROM COMPANY WHERE ID_COMPANY = %1").arg(result)).toString(),
                     QStringLiteral("Ромашка"));
            // The database is shared by all tests, so the added counterparty is removed again.
            exec(QStringLiteral("DELETE FROM COMPANY WHERE ID_COMPANY = %1").arg(result));
        } else {
            QCOMPARE(after, before);
            // An unused dialog and a missing one both give -1; only the plain message tells them
            // apart.
            QCOMPARE(result, -1);
        }
        QCOMPARE(r.size(), 1);
        QVERIFY(r[0].deleted && !r[0].globalNamedIt);
        // The three arguments of the call, false, true and the name, arrive in this order in these
        // three fields.
        QCOMPARE(r[0].fields.value("NoNextActionChooser").toBool(), false);
        QCOMPARE(r[0].fields.value("SecondFlag").toBool(), true);
        QCOMPARE(r[0].fields.value("PresetName").toString(), QStringLiteral("ООО «Ромашка»"));
        QVERIFY2(allSaid().isEmpty(), qPrintable(allSaid().join(" | ")));
    }

    void companyCardForwarded()
    {
        // A source without a data set will do, because the call is only handed on to the main
        // window link and the pointer is all that is compared.
        ado::DataSource source;
        DataModule1->OpenCompanyCard(&source);
        QCOMPARE(link.companyCards, QList<ado::DataSource*>{&source});
    }

    // The counterparties that meet a condition but that the list does not return; the
    // condition takes its parameter from the list by name.
    void companiesOutsideQuery_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("expected");
        const QString byName = QStringLiteral("COMPANY_NAME LIKE :NAME");
        // Manager 3's list returns 10..20 without 12 and 15. Outside it the name also matches 12,
        // 15 and 40; 15 is in the trash, which leaves "12, 40".
        QTest::newRow("two outside, the trashed one not counted") << "Альфа%" << byName << "12, 40";
        // "Альфа 1%" covers 10..19 only, so 40 no longer matches and 12 is all that remains.
        QTest::newRow("one outside") << "Альфа 1%" << byName << "12";
        QTest::newRow("every match in the list") << "Бета%" << byName << "";
        QTest::newRow("nothing matches") << "Гамма%" << byName << "";
        // A condition the server rejects gives an empty text and no message, the same outcome as
        // when nothing is outside the list.
        QTest::newRow("a failing condition") << "Альфа%" << "NO_SUCH_COLUMN = 1" << "";
    }
    void companiesOutsideQuery()
    {
        QFETCH(QString, name);
        QFETCH(QString, condition);
        QFETCH(QString, expected);
        ado::Query companies(DataModule1->ADOConnection1);
        // The condition's :NAME must also be a parameter of this list, since its value is taken
        // from there. The test sets text and parameters but does not open the query itself.
        companies.setSql(QStringLiteral("SELECT COMPANY.ID_COMPANY, COMPANY.COMPANY_NAME FROM COMPANY\n"
                                        "WHERE COMPANY.ID_MANAGER = :ID_MANAGER AND COMPANY_NAME LIKE :NAME\n"
                                        "ORDER BY COMPANY.COMPANY_NAME"));
        companies.paramByName(QStringLiteral("ID_MANAGER")).setValue(3);
        companies.paramByName(QStringLiteral("NAME")).setValue(name);
        QCOMPARE(DataModule1->ListCompaniesOutsideQuery(&companies, condition), expected);
        QVERIFY(allSaid().isEmpty());
    }

    // The hidden counterparties by name and responsible user; only integer ids reach
    // the server.
    void hiddenCompanies_data()
    {
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("rows");
        // Counterparty 40 has no manager but must still be listed, with nothing after the "|".
        QTest::newRow("two counterparties") << "12, 40" << QStringList{"Альфа 12|Петров", "Альфа 40|"};
        // Only 12 comes back: the piece after the comma is not an integer as a whole, so it is
        // dropped altogether, its leading 40 included.
        QTest::newRow("text after an id is not SQL")
            << "12, 40) OR (1=1" << QStringList{"Альфа 12|Петров"};
        QTest::newRow("no id") << "" << QStringList{};
    }
    void hiddenCompanies()
    {
        QFETCH(QString, ids);
        QFETCH(QStringList, rows);
        counterparties::InstallCounterpartyWindows();
        QStringList shown;
        bool globalNamedIt = false;
        bool emptyText = false;
        bool done = false;
        // The predicate picks the window by its class, and the second function reads it while it
        // is up. All its results go to locals captured by reference, which is fine because
        // ShowHiddenCompanies returns only after the window has closed.
        testenv::whenModalShows(
            [](QWidget* w) { return qobject_cast<Tfrm_SearchCompanyAccessLimited*>(w) != nullptr; },
            [&](QWidget* w) {
                auto* window = static_cast<Tfrm_SearchCompanyAccessLimited*>(w);
                globalNamedIt = frm_SearchCompanyAccessLimited == window;
                emptyText = window->ui->LabelEmpty->isVisible();
                ado::Query* q = window->ADOQuery1;
                // Walks the window's own query, so the rows are the ones the window itself works
                // with, not the result of a second query.
                for (q->first(); !q->eof(); q->next())
                    shown << q->fieldByName("company_name").asString() + "|" + q->fieldByName("manager_name").asString();
                // The expected row counts 2, 1 and 0 differ, so each data row gets a picture of
                // its own.
                testenv::grabTo(window, QStringLiteral("hidden_companies_%1.png").arg(rows.size()));
            },
            done);
        DataModule1->ShowHiddenCompanies(ids);
        RemoveWindowHook(QStringLiteral("Tfrm_SearchCompanyAccessLimited"));
        // Checked before the contents: it shows that the window came up and was read, so an empty
        // `shown` in the "no id" row really means an empty window.
        QVERIFY(done);
        QVERIFY(globalNamedIt);
        QVERIFY(!frm_SearchCompanyAccessLimited);
        // Sorting makes the comparison independent of the order in which the query returns rows;
        // the expected lists are written in sorted order.
        shown.sort();
        QCOMPARE(shown, rows);
        // The label for an empty result has to be visible exactly when no row is expected.
        QCOMPARE(emptyText, rows.isEmpty());
    }

    void sipLine_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("messageStart");
        QTest::newRow("no line") << 21 << false << "Звонок невозможен, Вам не назначена линия";
        QTest::newRow("line 0") << 22 << false << "Звонок невозможен, Вам не назначена линия";
        QTest::newRow("unknown user") << 999 << false << "Звонок невозможен, Вам не назначена линия";
        QTest::newRow("line deleted") << 24 << false << "Звонок невозможен, у пользователя указана линия";
        QTest::newRow("line exists") << 23 << true << "";
    }
    void sipLine()
    {
        QFETCH(int, userId);
        QFETCH(bool, result);
        QFETCH(QString, messageStart);
        QCOMPARE(DataModule1->CheckSipLine(userId), result);
        if (result) {
            // A valid line leaves the phone status alone; only a refusal is sent to the main
            // window.
            QVERIFY(link.statuses.isEmpty());
            return;
        }
        QCOMPARE(link.statuses.size(), 1);
        // A refusal is sent as a status with the flag off, through the link and not as a message
        // window.
        QCOMPARE(link.statuses[0].first, false);
        QVERIFY2(link.statuses[0].second.startsWith(messageStart), qPrintable(link.statuses[0].second));
        // The expected ending includes two trailing spaces.
        QVERIFY(link.statuses[0].second.endsWith(QStringLiteral("[Сервис] [Руководство пользователя]  ")));
    }

    void sipLogForm_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<bool>("enabled");
        // Only a stored 'True' switches the log on. A missing row, 'False' and NULL all count as
        // off, and none of them is reported.
        QTest::newRow("no settings row") << 31 << false;
        QTest::newRow("'True'") << 32 << true;
        QTest::newRow("'False'") << 33 << false;
        QTest::newRow("NULL") << 34 << false;
    }
    void sipLogForm()
    {
        QFETCH(int, userId);
        QFETCH(bool, enabled);
        QCOMPARE(DataModule1->IsSipLogFormEnabled(userId), enabled);
        QVERIFY(allSaid().isEmpty());
    }

    // The softphone's commands follow the phone; the phone status follows in any case.
    void phoneSwitch()
    {
        // These six are enabled with the phone on and disabled with it off. The call commands
        // below are disabled by the switch in either direction, as no call is under way right
        // after it.
        const QStringList onCommands{"FBtnDial", "BarLargeButton_MANAGER", "FBtnStartRecording", "FBtnStopRecording",
                                     "FBtnStartPlay", "FBtnStopPlaying"};
        const QStringList callCommands{"btnAcceptCall", "btnHungUp", "FBtnHold", "FBtnUnhold", "FBtnTransfer"};
        // without a softphone window only the status is shown
        DataModule1->SetPhoneSwitchState(true);
        // The first of three statuses in this test; the count at the end includes it.
        QCOMPARE(link.statuses, (QList<QPair<bool, QString>>{{true, "Ваш телефон включен и готов к использованию"}}));

        // the real softphone window, named by its global pointer as while it is open
        communications::InstallCommunicationWindows();
        // The window is made straight from its hook and stored in the global pointer by hand,
        // since SetPhoneSwitchState reaches the softphone that way. It is neither shown nor run as
        // a modal dialog.
        const TWindowHook hook = NeighbourServices().WindowHooks.value("Tfrm_SoftPhone");
        // The unique_ptr owns the window and the global pointer only refers to it, so the global
        // is cleared before the window is destroyed at the end of the test.
        std::unique_ptr<QDialog> phone(hook.Create());
        hook.StoreGlobal(phone.get());
        auto command = [&](const QString& name) {
            QObject* c = FindComponent(phone.get(), name);
            // qFatal rather than QVERIFY, because QVERIFY returns without a value and cannot be
            // used in a lambda that returns a pointer.
            if (!c)
                qFatal("the softphone has no command %s", qPrintable(name));
            return c;
        };
        // Enabled beforehand so that finding them disabled later proves that the switch did it,
        // and not that they started out that way.
        for (const QString& name : callCommands)
            command(name)->setProperty("enabled", true);   // a call in progress

        DataModule1->SetPhoneSwitchState(true);
        // The caption names what a click will do next, not the present state: "Выключить" while
        // the phone is on, "Включить" while it is off.
        QCOMPARE(command("BarButton_SHUT_DOWN")->property("text").toString(), QStringLiteral("Выключить"));
        for (const QString& name : onCommands)
            QVERIFY2(command(name)->property("enabled").toBool(), qPrintable(name));
        for (const QString& name : callCommands)
            QVERIFY2(!command(name)->property("enabled").toBool(), qPrintable(name));

        DataModule1->SetPhoneSwitchState(false);
        QCOMPARE(command("BarButton_SHUT_DOWN")->property("text").toString(), QStringLiteral("Включить"));
        // Switched off, all eleven commands must be disabled, those of the first list included,
        // which were enabled a moment ago.
        for (const QString& name : onCommands + callCommands)
            QVERIFY2(!command(name)->property("enabled").toBool(), qPrintable(name));
        hook.StoreGlobal(nullptr);
        // Three calls, three statuses: one without a softphone window, one on and one off with it.
        // Index 2 is therefore the switching off.
        QCOMPARE(link.statuses.size(), 3);
        QCOMPARE(link.statuses[2], (QPair<bool, QString>{false, "Ваш телефон выключен."}));
    }
};

QTEST_MAIN(TestOpeners)
#include "tst_openers.moc"
