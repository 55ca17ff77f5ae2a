// The requisites lists of a counterparty and the requisites row window, on the real main
// window logged in against a real PostgreSQL as the program's restricted login,
// offscreen: the default mark, the edit right on every write, copy buttons, pickers,
// custom lines, export and bad input.
#include "ChannelPickerHooks.h"
#include "ContactPersonDialogHooks.h"
#include "CoreFixtures.h"
#include "MainWindowFixtures.h"
#include "MessageSeam.h"
#include "ReferenceListHooks.h"
#include "RequisitesWindowHooks.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "TestEnv.h"
#include "Tfrm_AboutRequisCompanyFiz.h"
#include "Tfrm_AboutRequisCompanyYur.h"
#include "Tfrm_ConectWindow.h"
#include "Tfrm_ContactMan.h"
#include "Tfrm_ListBank.h"
#include "Tfrm_ListRequisCompanyFiz.h"
#include "Tfrm_ListRequisCompanyYur.h"
#include "Tfrm_MainWindow.h"
#include "Tfrm_SelectEmail.h"
#include "Tfrm_SelectTelephone.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "grid/VerticalGrid.h"
#include "xlsx/WorkbookReader.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <functional>

namespace {
// initTestCase uses this one constant both to create the user and to log in, so the two cannot
// drift apart. The Cyrillic letters also take a non-ASCII password through the login.
const QString Password = QStringLiteral("Пароль-1");
// rights() expects this whole text as the only Info message of a refused write, so a change of
// wording in the program has to be repeated here.
const QString NoRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
const QString MarkQuestion = QStringLiteral(
    "Установка данной отметки, означает, что реквизиты будут использоваться по умолчанию, установить отметку ?");

// runs `act` on the modal window that the next exec() shows
void onModal(std::function<void(QWidget*)> act)
{
    // exec() blocks its caller, so the action has to be queued before the call that opens the
    // window; the zero timer then fires inside the modal window's own event loop. Queue it
    // directly before that call, since the first event loop to run takes it. A failing QVERIFY in
    // here marks the test as failed but returns only from the lambda, not from the test function.
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        QVERIFY(w);
        act(w);
    });
}
// the main window with the export's file dialog answered
class ExportingMainWindow : public Tfrm_MainWindow {
public:
    using Tfrm_MainWindow::Tfrm_MainWindow;
    // Offered records the file name the export proposed and Answer is the path handed back to it.
    // Answer has to be filled before the export starts, because no dialog appears that could wait
    // for it.
    QString Offered, Answer;
    QString ChooseExportFile(const QString& DefaultFileName) override
    {
        Offered = DefaultFileName;
        return Answer;
    }
};
} // namespace

// All tests share one database, one logged-in main window and one message script. init() puts the
// requisites, phones, e-mails, persons and documents back before every test and every data row.
// Company rows, the bank directory, table structure and custom field settings are not restored
// there, so a test that changes them must undo it itself or set up what it needs. User 10 is
// responsible for counterparties 1 and 3 but not for 2, and the rights checks rest on that split.
class TestRequisites : public QObject {
    Q_OBJECT
    TMessageScript script;
    // Declared as the subclass so that linesCustomAndExport can set Answer and read Offered.
    // initTestCase creates it, and cleanupTestCase hands it to deleteWindows.
    ExportingMainWindow* mw = nullptr;
    ado::ConnectionSettings db;

    // Fixtures and table changes run as the database owner, because the program's own login is
    // restricted. Several statements may be joined with semicolons in one call.
    void exec(const QString& sql)
    {
        try {
            testdb::execAsOwner(db.database, sql);
        } catch (const ado::Error& e) {
            // A failed fixture ends the whole run. QVERIFY would only leave this helper, and the
            // test would go on comparing against data that was never written.
            qFatal("%s: %s", qPrintable(sql), qPrintable(e.message()));
        }
    }
    QVariant scalar(const QString& sql) { return testmain::scalarOf(db, sql); }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    void grab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TAVRIN_GRAB_DIR", QDir::tempPath());
        // Pending layout and paint events run first, so that the picture shows the finished
        // window. The pictures are for looking at; no check depends on them.
        QCoreApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // "key:mark" of every row of counterparty 1 in the table, by key ("-" for null)
    QString marks(const QString& table, const QString& key, int company = 1)
    {
        // With the rows of init(), counterparty 1 gives "1:True,2:False,3:-" for the legal table.
        // The dash keeps a null mark apart from 'False', which matters because setting a mark
        // turns nulls into 'False' while clearing one leaves them null. Without coalesce the null
        // row would drop out of the string altogether, since string_agg skips nulls.
        return text(QStringLiteral("SELECT string_agg(%2::text || ':' || coalesce(USE_DEFAULT, '-'), ',' ORDER BY %2) "
                                   "FROM %1 WHERE ID_COMPANY = %3")
                        .arg(table, key)
                        .arg(company));
    }
    template <class W>
    std::unique_ptr<TModalWindow> listWindow(const QString& cls, int company)
    {
        // The window is shown with show() rather than exec(), so control comes back to the test at
        // once. Callers take a raw pointer from Window() and must keep the returned object alive
        // for as long as they use it.
        auto w = std::make_unique<TModalWindow>(cls, true);
        w->Set("CompanyId", company);
        w->Window()->show();
        return w;
    }
    std::unique_ptr<TModalWindow> rowWindow(const QString& cls, int key, QObject* caller = nullptr)
    {
        // The key selects the requisites row to open. The caller is the query of the list the
        // window was opened from; closing() passes one to see it re-read, and the other tests
        // leave it null.
        auto w = std::make_unique<TModalWindow>(cls, true);
        w->Set("RequisitesId", key).SetObject("CallerListQuery", caller);
        w->Window()->show();
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests open and close many windows. By default Qt quits the application when the last
        // visible one closes, which would disturb the event loops of later tests.
        qApp->setQuitOnLastWindowClosed(false);
        testcore::createGlobalDataModule();
        testcore::beginScriptedTest(script);
        db = testdb::freshDatabase();
        testmain::addUser(db.database, 10, QStringLiteral("admin"), Password);
        testmain::addGroupRights(db.database);
        // counterparties editable only when the user is responsible for them
        exec("UPDATE SETTINGS_ADMIN_USER_MODULE SET ALL_EDIT = 'False', ONLY_USER_EDIT = 'True' WHERE ID_GROUP = 7");
        // A second manager, so that a counterparty can belong to somebody other than the logged-in
        // user 10.
        exec("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED) VALUES (11, 'Вера Козлова', 'vera', 'True')");
        // Counterparty 1 is the user's own and has a form of ownership. Counterparty 2 belongs to
        // manager 11 and therefore must refuse writes. Counterparty 3 is the user's own with a
        // null form, which the copy button test needs for the bare name.
        exec("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, FORM_SOBST_COMPANY, ADRES, ID_MANAGER, TRASH) VALUES "
             "(1, 'Ромашка', 'ООО', 'Тверь, ул. Новая, 1', 10, 0), (2, 'Чужая', 'ЗАО', 'Псков', 11, 0), "
             "(3, 'Иванов И.И.', NULL, 'Тула', 10, 0)");
        mw = testmain::newWindows<ExportingMainWindow>();
        testmain::logInStill(mw, db, QStringLiteral("admin"), Password);
        // The user number must equal the ID_MANAGER of counterparties 1 and 3. With any other
        // number, the permitted half of the rights test would be refused as well.
        QCOMPARE(frm_ConectWindow->CurrentUserId, 10);
        // The four hook sets let the windows be created by class name: the list and row windows,
        // the phone and e-mail pickers, the bank list and the contact persons. pickers() takes one
        // of them out for a moment and installs it again.
        counterparties::InstallRequisitesWindows();
        counterparties::InstallChannelPickers();
        counterparties::InstallReferenceListWindows();
        tasks::InstallContactPersonDialogs();
    }
    void cleanupTestCase()
    {
        // Teardown runs against the order of creation: the windows go first, and the data module
        // with the shared connection goes last.
        testmain::deleteWindows(mw);
        InstallMessageScript(nullptr);
        testcore::deleteGlobalDataModule();
    }
    void init()
    {
        testcore::beginScriptedTest(script);
        // This runs before every data row too, so no case sees the writes of the one before it.
        // The documents are emptied first because deleting() leaves one that names requisites row
        // 1.
        exec("DELETE FROM LIST_DOCUMENTS; DELETE FROM LIST_REQUIS_COMPANY; DELETE FROM LIST_REQUIS_FIZ; "
             "DELETE FROM LIST_TELEPHONES; DELETE FROM LIST_EMAIL_CLIENT; DELETE FROM LIST_CONTACT_MAN");
        // Counterparty 1 holds all three states of the mark: 'True', 'False' and null. Rows 4 and
        // 5 belong to other counterparties and show whether a change of the mark spills over. Row
        // 1 carries an old postal address for the copy button to overwrite, and an account number
        // in RS that picking a bank must keep.
        exec("INSERT INTO LIST_REQUIS_COMPANY (ID_REQUIS, ID_COMPANY, KR_NAME, INN, RS, POCHT_ADR, USE_DEFAULT) VALUES "
             "(1, 1, 'А', '7701', '40702810000000000001', 'старый', 'True'), (2, 1, 'Б', NULL, NULL, NULL, 'False'), "
             "(3, 1, 'В', NULL, NULL, NULL, NULL), (4, 3, 'Х', NULL, NULL, NULL, 'True'), "
             "(5, 2, 'Чужие', NULL, NULL, NULL, 'True')");
        // Here row 2 is the one with the null mark. Counterparty 3 gets no private requisites,
        // which gives listShape() its empty list.
        exec("INSERT INTO LIST_REQUIS_FIZ (ID_LIST_REQUIS_FIZ, ID_COMPANY, FIO_REQUIS_FIZ, ADDRES_FACT, USE_DEFAULT) VALUES "
             "(1, 1, 'Петров П.П.', 'прежний', 'True'), (2, 1, 'Сидоров С.С.', NULL, NULL), (3, 2, 'Чужой', NULL, 'True')");
        exec("INSERT INTO LIST_CONTACT_MAN (ID_CONTACT_MAN, ID_COMPANY, CONTACT_MAN_NAME, TRASH) VALUES "
             "(50, 1, 'Иванов Пётр', 0), (60, 2, 'Чужой', 0)");
        // Phone 100 belongs to the counterparty itself, phone 101 to its contact person 50, and
        // phone 110 to the other counterparty.
        exec("INSERT INTO LIST_TELEPHONES (ID_TELPHONE, ID_COMPANY, TELEPHONE, FAX, ID_CONTACT_MAN) VALUES "
             "(100, 1, '+74951112233', 'Рабочий', NULL), (101, 1, '89001234567', 'Мобильный', 50), (110, 2, '7770000', NULL, NULL)");
        exec("INSERT INTO LIST_EMAIL_CLIENT (ID_EMAIL, EMAIL, ID_COMPANY, ID_CONTACT_MAN) VALUES "
             "(200, 'office@romashka.ru', 1, NULL), (201, 'petr@romashka.ru', 1, 50)");
        // Rows inserted with explicit keys do not move the sequence, so an added row could collide
        // with keys 1 to 5. After setval to 1000 the next key is 1001, and rights() finds the row
        // added by the window with ID_REQUIS > 1000.
        exec("SELECT setval(pg_get_serial_sequence('dbo.list_requis_company', 'id_requis'), 1000); "
             "SELECT setval(pg_get_serial_sequence('dbo.list_requis_fiz', 'id_list_requis_fiz'), 1000)");
    }
    void cleanup() { InstallMessageScript(nullptr); }

    // --- the lists ---

    // The default rule through the grid's mark cell: set with yes / no, cleared without a
    // question; null counts as unset; the other kind and other counterparties untouched;
    // a failing clear leaves both rows as they were.
    void defaultMark_data()
    {
        // The legal column chooses the window and the table. The yur and fiz columns hold the
        // marks expected afterwards in both tables, so each case also proves that the other kind
        // was left alone.
        QTest::addColumn<bool>("legal");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("failingClear");
        QTest::addColumn<QString>("yur");
        QTest::addColumn<QString>("fiz");
        QTest::addColumn<int>("questions");
        // The start is "1:True,2:False,3:-". Answering yes for row 2 sets it and writes 'False' to
        // the others, including row 3, which was null.
        QTest::newRow("set B, yes") << true << 2 << true << false << "1:False,2:True,3:False" << "1:True,2:-" << 1;
        // After a no, even the null of row 3 survives, which shows that nothing was written at
        // all.
        QTest::newRow("set B, no") << true << 2 << false << false << "1:True,2:False,3:-" << "1:True,2:-" << 1;
        QTest::newRow("set the null row") << true << 3 << true << false << "1:False,2:False,3:True" << "1:True,2:-" << 1;
        // Clearing touches only the clicked row: row 1 becomes 'False' while row 3 stays null. No
        // question is expected, so the answer given here plays no part.
        QTest::newRow("clear A") << true << 1 << false << false << "1:False,2:False,3:-" << "1:True,2:-" << 0;
        QTest::newRow("private, set") << false << 2 << true << false << "1:True,2:False,3:-" << "1:False,2:True" << 1;
        // The trigger refuses to take the mark from row 1. Row 2 must then stay 'False' as well,
        // so that the counterparty does not end up with two defaults.
        QTest::newRow("failing clear") << true << 2 << true << true << "1:True,2:False,3:-" << "1:True,2:-" << 1;
    }
    void defaultMark()
    {
        QFETCH(bool, legal);
        QFETCH(int, key);
        QFETCH(bool, answer);
        QFETCH(bool, failingClear);
        if (failingClear)
            exec("CREATE FUNCTION dbo.test_refuse_clear() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "RAISE EXCEPTION 'снятие отметки не удалось'; END $$; "
                 "CREATE TRIGGER test_refuse_clear BEFORE UPDATE ON dbo.LIST_REQUIS_COMPANY FOR EACH ROW "
                 "WHEN (NEW.USE_DEFAULT = 'False' AND OLD.USE_DEFAULT = 'True') EXECUTE FUNCTION dbo.test_refuse_clear()");
        {
            // The inner block destroys the window before the trigger is dropped and the tables are
            // read back, so the final checks see the database without an open window.
            TModalWindow w(legal ? "Tfrm_ListRequisCompanyYur" : "Tfrm_ListRequisCompanyFiz", true);
            w.Set("CompanyId", 1);
            auto* list = static_cast<TRequisitesListWindow*>(w.Window());
            list->show();
            grid::TableView* v = list->cxGrid1DBTableView1;
            grid::Column* mark = v->columnByFieldName("USE_DEFAULT");
            // null shows unchecked
            QVERIFY(list->ADOQuery1->locate(legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ", legal ? 3 : 2));
            // recNo() is a position in the query and rowOfRecord() turns it into a row of the
            // view. The record located just before is the one with the null mark: key 3 in the
            // legal table, key 2 in the private one.
            const QModelIndex nullCell = v->viewModel()->index(v->rowOfRecord(list->ADOQuery1->recNo()), mark->index());
            QCOMPARE(nullCell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

            QVERIFY(list->ADOQuery1->locate(legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ", key));
            // The answer has to be in place before the click, because the question is asked while
            // the click's consequences run.
            script.answers = {answer};
            // a click on the row's check box
            const QModelIndex cell = v->viewModel()->index(v->rowOfRecord(list->ADOQuery1->recNo()), mark->index());
            // visualRect() gives the cell in viewport coordinates, so the click has to go to the
            // viewport and not to the table widget itself. The centre of the cell is where the
            // check box is hit.
            QTest::mouseClick(v->tableWidget()->viewport(), Qt::LeftButton, {}, v->tableWidget()->visualRect(cell).center());
            QCoreApplication::processEvents();   // the rule runs after the grid's event
            QVERIFY(!list->dxBarButtonSave->isEnabled());   // the grid never writes the mark itself
            // The list must still stand on the clicked row after the rule has run, even though the
            // marks of other rows may have changed as well.
            QCOMPARE(list->ADOQuery1->fieldByName(legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ").asInteger(), key);
            // the list shows what is stored
            QCOMPARE(grid::isChecked(list->ADOQuery1->fieldByName("USE_DEFAULT").value()),
                     text(QStringLiteral("SELECT USE_DEFAULT FROM %1 WHERE %2 = %3")
                              .arg(legal ? "LIST_REQUIS_COMPANY" : "LIST_REQUIS_FIZ", legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ")
                              .arg(key)) == QLatin1String("True"));
        }
        if (failingClear)
            exec("DROP TRIGGER test_refuse_clear ON dbo.LIST_REQUIS_COMPANY; DROP FUNCTION dbo.test_refuse_clear()");
        QFETCH(QString, yur);
        QFETCH(QString, fiz);
        QFETCH(int, questions);
        QCOMPARE(marks("LIST_REQUIS_COMPANY", "ID_REQUIS"), yur);
        QCOMPARE(marks("LIST_REQUIS_FIZ", "ID_LIST_REQUIS_FIZ"), fiz);
        // Counterparties 3 and 2 each have a default of their own. These two lines fail if the
        // clearing step forgets to limit itself to one counterparty.
        QCOMPARE(marks("LIST_REQUIS_COMPANY", "ID_REQUIS", 3), QStringLiteral("4:True"));
        QCOMPARE(marks("LIST_REQUIS_COMPANY", "ID_REQUIS", 2), QStringLiteral("5:True"));
        QCOMPARE(script.texts(TMessageScript::Question).size(), questions);
        if (questions)
            QCOMPARE(script.texts(TMessageScript::Question).first(), MarkQuestion);
        // The database's own error text has to reach the user. In all other cases any Info message
        // counts as a failure, and the script's texts are printed to show which one it was.
        if (failingClear)
            QVERIFY(script.texts(TMessageScript::Info).join('|').contains(QStringLiteral("снятие отметки не удалось")));
        else
            QVERIFY2(script.texts(TMessageScript::Info).isEmpty(), qPrintable(script.texts().join('|')));
    }

    // Every write of both windows, with and without the right on the counterparty.
    void rights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("allowed");
        // Eight commands, each with and without the right, give sixteen cases. Saving by button
        // and saving by Enter are listed separately because they reach the write by different
        // routes, and each route has to check the right.
        for (const char* c : {"add", "save", "enter", "mark", "delete", "row save", "row enter", "row pick then save"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, right").arg(c))) << QString::fromLatin1(c) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, no right").arg(c))) << QString::fromLatin1(c) << false;
        }
    }
    void rights()
    {
        QFETCH(QString, command);
        QFETCH(bool, allowed);
        // Counterparty 1 is the user's own, while counterparty 2 belongs to manager 11. Row 2
        // starts unmarked, so "mark" sets it; row 5 is already the default, so "mark" tries to
        // clear it.
        const int company = allowed ? 1 : 2;
        const int key = allowed ? 2 : 5;   // a row of the counterparty
        // The snapshot covers the rows of all counterparties, not just the one being edited. A
        // write that lands on the wrong row, an added row and a deleted row all change the string.
        const QString before = text("SELECT string_agg(ID_REQUIS || ':' || coalesce(KR_NAME, '') || ':' || "
                                    "coalesce(USE_DEFAULT, '-') || ':' || coalesce(KONT_TEL, ''), ',' ORDER BY 1) "
                                    "FROM LIST_REQUIS_COMPANY");
        QString expected;   // the change a permitted command makes, as the stored row's name or count
        if (command.startsWith("row")) {
            auto w = rowWindow("Tfrm_AboutRequisCompanyYur", key);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            if (command == "row pick then save") {
                // Queued before PickInto, which does not return until the picker has closed.
                onModal([](QWidget* picker) {
                    auto* phones = qobject_cast<Tfrm_SelectTelephone*>(picker);
                    QVERIFY(phones);
                    // Phone 100 belongs to counterparty 1, so the refused case does not find it
                    // and takes the first phone offered instead. Which number it is does not
                    // matter there, because nothing may be stored.
                    if (!phones->ADOQuery1->locate("ID_TELPHONE", 100))
                        phones->ADOQuery1->first();
                    phones->ToolButton1->click();
                });
                row->PickInto("KONT_TEL");
                // This holds with and without the right: picking only changes the line in the
                // window, and the refusal comes with the save.
                QVERIFY(row->cxButtonSave->isEnabled());
            } else {
                row->ADOQuery_SELECT->edit();
                row->ADOQuery_SELECT->fieldByName("KR_NAME").setValue("новое");
            }
            if (command == "row enter") {
                QTest::keyClick(row->cxDBVerticalGrid1->treeWidget(), Qt::Key_Return);
                // Work put off until after the key event has to run before the results are
                // checked.
                QCoreApplication::processEvents();
            } else {
                row->SaveClick();
            }
            // The button is disabled after a refusal too, because the edit is then dropped rather
            // than left pending.
            QVERIFY(!row->cxButtonSave->isEnabled());
            // a refusal brings the stored values back
            if (!allowed)
                QCOMPARE(row->ADOQuery_SELECT->fieldByName("KR_NAME").asString(), QStringLiteral("Чужие"));
        } else {
            auto w = listWindow<TRequisitesListWindow>("Tfrm_ListRequisCompanyYur", company);
            auto* list = static_cast<TRequisitesListWindow*>(w->Window());
            QVERIFY(list->ADOQuery1->locate("ID_REQUIS", key));
            if (command == "add") {
                list->dxBarButtonAdd->trigger();
            } else if (command == "save" || command == "enter") {
                list->ADOQuery1->edit();
                list->ADOQuery1->fieldByName("KR_NAME").setValue("новое");
                QVERIFY(list->dxBarButtonSave->isEnabled());
                if (command == "save") {
                    list->dxBarButtonSave->trigger();
                } else {
                    // The grid's key handler is called directly instead of sending a key to an
                    // open cell editor. The events are then processed so that a deferred save has
                    // finished before the checks.
                    list->cxGrid1DBTableView1->OnEditKeyDown(list->cxGrid1DBTableView1, nullptr, Qt::Key_Return);
                    QCoreApplication::processEvents();
                }
                QVERIFY(!list->dxBarButtonSave->isEnabled());
                QCOMPARE(list->ADOQuery1->fieldByName("KR_NAME").asString(),
                         allowed ? QStringLiteral("новое") : QStringLiteral("Чужие"));
            } else if (command == "mark") {
                if (!allowed)   // the only row is the default: clearing it needs the right too
                    QVERIFY(list->ADOQuery1->locate("ID_REQUIS", 5));
                script.answers = {true};
                // Called directly here, since defaultMark() already covers the way from the mouse
                // click to the rule. Only the right is in question now.
                list->DefaultMarkClicked();
            } else if (command == "delete") {
                script.answers = {true};
                list->dxBarButtonDelete->trigger();
            }
        }
        // The same query as for the first snapshot; the two texts have to stay alike, or the
        // comparison below would report a change that never happened.
        const QString after = text("SELECT string_agg(ID_REQUIS || ':' || coalesce(KR_NAME, '') || ':' || "
                                   "coalesce(USE_DEFAULT, '-') || ':' || coalesce(KONT_TEL, ''), ',' ORDER BY 1) "
                                   "FROM LIST_REQUIS_COMPANY");
        if (allowed) {
            QVERIFY2(after != before, qPrintable(after));
            QVERIFY2(!script.texts().contains(NoRight), qPrintable(script.texts().join('|')));
            // "1:-:" means counterparty 1, a null mark and an empty name: a new row belongs to the
            // list's counterparty and does not become the default by itself.
            if (command == "add")
                QCOMPARE(text("SELECT ID_COMPANY || ':' || coalesce(USE_DEFAULT, '-') || ':' || coalesce(KR_NAME, '') "
                              "FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS > 1000"),
                         QStringLiteral("1:-:"));
            if (command == "row pick then save")
                QCOMPARE(text("SELECT KONT_TEL FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 2"), QStringLiteral("+74951112233"));
        } else {
            // A refusal leaves every stored row as it was and says so exactly once. A second
            // message, or a different one, fails the comparison of the whole list.
            QCOMPARE(after, before);
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{NoRight});
        }
    }

    // A pending edit: saved by closing, and written before the row window opens (which then
    // shows it); a failing save on close keeps the window open with its message.
    void pendingEdits()
    {
        {
            auto w = listWindow<TRequisitesListWindow>("Tfrm_ListRequisCompanyYur", 1);
            auto* list = static_cast<TRequisitesListWindow*>(w->Window());
            QVERIFY(list->ADOQuery1->locate("ID_REQUIS", 2));
            list->ADOQuery1->edit();
            list->ADOQuery1->fieldByName("INN").setValue("6950");
            QString seen;
            // Capturing the local by reference works because trigger() below returns only after
            // the modal window has closed. If no window opened, seen would stay empty and the
            // comparison would fail.
            onModal([&seen](QWidget* row) {
                auto* r = qobject_cast<Tfrm_AboutRequisCompanyYur*>(row);
                QVERIFY(r);
                // The value is read from the row window's own query, not from the list's, so the
                // pending edit must have been written before that window opened.
                seen = r->ADOQuery_SELECT->fieldByName("INN").asString();
                r->close();
            });
            list->dxBarButtonDetails->trigger();
            QCOMPARE(seen, QStringLiteral("6950"));
            QCOMPARE(text("SELECT INN FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 2"), QStringLiteral("6950"));

            list->ADOQuery1->edit();
            list->ADOQuery1->fieldByName("KPP").setValue("1234567890123456789012");   // 22 > 20
            list->close();
            // The failed save cancels the close, so the user can correct the line instead of
            // losing it.
            QVERIFY(list->isVisible());
            QCOMPARE(script.texts(TMessageScript::Info), QStringList{QStringLiteral("Строка «КПП»: значение длиннее 20 знаков.")});
            // The edit is still pending after the refusal. Nine characters fit the limit of 20, so
            // the next close saves the value and goes through.
            list->ADOQuery1->fieldByName("KPP").setValue("770101001");
            list->ButtonClose->click();
            QVERIFY(!list->isVisible());
        }
        QCOMPARE(text("SELECT KPP FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 2"), QStringLiteral("770101001"));
    }

    // Deleting: the question, and a row that a document still prints is kept.
    void deleting()
    {
        // The document names requisites row 1, which is what makes that row undeletable below.
        // init() removes the document again before the next test.
        exec("INSERT INTO LIST_DOCUMENTS (ID_DOC, ID_COMPANY, ID_REQUIS_COMPANY) VALUES (900, 1, 1)");
        auto w = listWindow<TRequisitesListWindow>("Tfrm_ListRequisCompanyYur", 1);
        auto* list = static_cast<TRequisitesListWindow*>(w->Window());
        QVERIFY(list->ADOQuery1->locate("ID_REQUIS", 1));
        script.answers = {true};
        list->DeleteClick();
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Удалить запись ?")});
        QVERIFY2(script.texts(TMessageScript::Info).join('|').contains(QStringLiteral("указаны в документах")),
                 qPrintable(script.texts().join('|')));
        // The user said yes and still all three rows are there: the question does not override the
        // check for documents.
        QCOMPARE(scalar("SELECT count(*) FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 1").toInt(), 3);
        // No document names row 3, so the same steps delete it. The marks of rows 1 and 2 must
        // come through unchanged.
        QVERIFY(list->ADOQuery1->locate("ID_REQUIS", 3));
        script.answers = {true};
        list->DeleteClick();
        QCOMPARE(marks("LIST_REQUIS_COMPANY", "ID_REQUIS"), QStringLiteral("1:True,2:False"));
    }

    // Both lists: columns, footer, empty text; grabbed.
    void listShape()
    {
        const QString yurCaptions = "Краткое наименование|ИНН|КПП|Банк|По умолчанию";
        const QString fizCaptions = "Ф.И.О.|ИНН|Банк|Паспорт №|По умолчанию";
        // Both windows are driven through their common base class, and only the captions, the row
        // count and the position of the bank column differ.
        for (const auto& [cls, captions] : {std::pair{QStringLiteral("Tfrm_ListRequisCompanyYur"), yurCaptions},
                                            std::pair{QStringLiteral("Tfrm_ListRequisCompanyFiz"), fizCaptions}}) {
            auto w = listWindow<TRequisitesListWindow>(cls, 1);
            auto* list = static_cast<TRequisitesListWindow*>(w->Window());
            QCOMPARE(list->windowTitle(), QStringLiteral("Реквизиты"));
            QStringList shown;
            for (grid::Column* c : list->cxGrid1DBTableView1->visibleColumns())
                shown << c->caption();
            QCOMPARE(shown.join('|'), captions);
            grid::Column* name = list->cxGrid1DBTableView1->visibleColumns().first();
            QCOMPARE(list->cxGrid1DBTableView1->footerText(name), cls.endsWith("Yur") ? "Всего в списке: 3" : "Всего в списке: 2");
            // The bank column is at index 3 in the legal list and at index 2 in the private one,
            // which has no "КПП". It must not be editable in the grid.
            QVERIFY(list->cxGrid1DBTableView1->visibleColumns().at(cls.endsWith("Yur") ? 3 : 2)->readOnly());
            QVERIFY(!list->Label_empty->isVisible());
            grab(list, cls.endsWith("Yur") ? "requisites_list_legal" : "requisites_list_private");
        }
        // Counterparty 3 does have a legal row, number 4, but no private one. The empty text
        // therefore also shows that the two kinds are not mixed.
        auto w = listWindow<TRequisitesListWindow>("Tfrm_ListRequisCompanyFiz", 3);
        auto* empty = static_cast<TRequisitesListWindow*>(w->Window());
        QVERIFY(empty->Label_empty->isVisible());
        QCOMPARE(empty->Label_empty->text(), QStringLiteral("<Нет реквизитов>"));
        empty->DetailsClick();   // nothing to open
        QVERIFY(script.said.empty());
    }

    // --- the row window ---

    // Copy buttons overwrite the line with the counterparty's name (the bare name without a
    // form of ownership) or address, unsaved until "Сохранить".
    void copyButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("copied");
        QTest::newRow("name with form") << "Tfrm_AboutRequisCompanyYur" << 1 << "KR_NAME" << "ООО Ромашка";
        // Row 4 belongs to counterparty 3, whose form of ownership is null. The result must be the
        // name alone, without a leading space or a lost value.
        QTest::newRow("name without form") << "Tfrm_AboutRequisCompanyYur" << 4 << "FULL_NAME" << "Иванов И.И.";
        QTest::newRow("postal address") << "Tfrm_AboutRequisCompanyYur" << 1 << "POCHT_ADR" << "Тверь, ул. Новая, 1";
        QTest::newRow("private address") << "Tfrm_AboutRequisCompanyFiz" << 1 << "ADDRES_FACT" << "Тверь, ул. Новая, 1";
    }
    void copyButtons()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(QString, field);
        QFETCH(QString, copied);
        const bool legal = window.endsWith("Yur");
        const QString table = legal ? "LIST_REQUIS_COMPANY" : "LIST_REQUIS_FIZ";
        const QString keyField = legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ";
        // The first arg() call fills field, table and key column together and the second fills the
        // key. coalesce makes an unset column compare as an empty string, as with FULL_NAME of row
        // 4.
        const QString storedSql = QStringLiteral("SELECT coalesce(%1, '') FROM %2 WHERE %3 = %4").arg(field, table, keyField).arg(key);
        const QString stored = text(storedSql);
        auto w = rowWindow(window, key);
        auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
        grid::VerticalGridRow* line = row->cxDBVerticalGrid1->rowByFieldName(field);
        QVERIFY(line);
        // The two windows spell the caption differently: the private one has a space after the
        // colons. The comparison is exact, so both spellings are kept.
        QCOMPARE(line->editor().buttons.value(0).caption, legal ? QStringLiteral("::Перенести") : QStringLiteral(":: Перенести"));
        QVERIFY(line->editor().alwaysShowButton);
        // The button's handler is called directly, with index 0 for the first and only button
        // looked at here.
        line->editor().onButtonClick(nullptr, 0);
        QCoreApplication::processEvents();
        QCOMPARE(row->ADOQuery_SELECT->fieldByName(field).asString(), copied);
        QVERIFY(row->cxButtonSave->isEnabled());
        // The line already shows the copied text while the table still holds the old one. Only the
        // click on the save button below may change the table.
        QCOMPARE(text(storedSql), stored);
        row->cxButtonSave->click();
        QCOMPARE(text(storedSql), copied);
    }

    // The bank fills its five lines and keeps "РС"; a phone, an e-mail and a contact person
    // are written into their lines; the channels themselves are left alone; nothing is saved.
    void pickers()
    {
        // init() does not refill the bank directory, so the test replaces its contents and can
        // rely on finding exactly this bank.
        exec("DELETE FROM BANKS_SPR; INSERT INTO BANKS_SPR (NAME_BANK, CITY_BANK, ADDRESS, BIK, KOR_S) VALUES "
             "('Банк \"Север\"', 'Тверь', 'пр. Ленина, 2', '042809679', '30101810700000000679')");
        // Numbers, addresses and their links to persons go into one string. Choosing a channel for
        // a line must not rewrite the channel or attach it to another person, and either would
        // show as a difference.
        const QString channels = "SELECT string_agg(ID_TELPHONE || ':' || TELEPHONE || ':' || coalesce(ID_CONTACT_MAN, 0), ',' "
                                 "ORDER BY 1) || '|' || (SELECT string_agg(ID_EMAIL || ':' || EMAIL || ':' || "
                                 "coalesce(ID_CONTACT_MAN, 0), ',' ORDER BY 1) FROM LIST_EMAIL_CLIENT) FROM LIST_TELEPHONES";
        const QString channelsBefore = text(channels);
        auto w = rowWindow("Tfrm_AboutRequisCompanyYur", 1);
        auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
        onModal([](QWidget* picker) {
            auto* banks = qobject_cast<Tfrm_ListBank*>(picker);
            QVERIFY(banks);
            QVERIFY(banks->ADOQuery_SELECT->locate("BIK", "042809679"));
            banks->ChooseClick();
        });
        // One pick on the bank's name has to fill five lines: name, city, address, BIK and KS.
        // They are checked together further down.
        row->PickInto("BANK_NAME");
        onModal([](QWidget* picker) {
            auto* phones = qobject_cast<Tfrm_SelectTelephone*>(picker);
            QVERIFY(phones);
            // This phone belongs to contact person 50, so the picker must offer the phones of the
            // counterparty's persons along with its own.
            QVERIFY(phones->ADOQuery1->locate("ID_TELPHONE", 101));
            phones->ToolButton1->click();
        });
        row->PickInto("FAX");
        onModal([](QWidget* picker) {
            auto* emails = qobject_cast<Tfrm_SelectEmail*>(picker);
            QVERIFY(emails);
            QVERIFY(emails->ADOQuery1->locate("ID_EMAIL", 201));
            emails->ToolButton1->click();
        });
        row->PickInto("EMAIL");
        onModal([](QWidget* picker) {
            auto* persons = qobject_cast<Tfrm_ContactMan*>(picker);
            QVERIFY(persons);
            // Counterparty 1 has a single contact person, so the first record is the expected
            // "Иванов Пётр" and not the person of counterparty 2.
            persons->ADOQuery1->first();
            persons->ChooseClick();
        });
        row->PickInto("KONT_LISO_COMPANI");
        QVERIFY2(script.said.empty(), qPrintable(script.texts().join('|')));
        ado::DataSet* r = row->ADOQuery_SELECT;
        QCOMPARE(r->fieldByName("BANK_NAME").asString(), QStringLiteral("Банк \"Север\""));
        QCOMPARE(r->fieldByName("GOROD_BANKA").asString(), QStringLiteral("Тверь"));
        QCOMPARE(r->fieldByName("ADRES_BANK").asString(), QStringLiteral("пр. Ленина, 2"));
        QCOMPARE(r->fieldByName("BIK").asString(), QStringLiteral("042809679"));
        QCOMPARE(r->fieldByName("KS").asString(), QStringLiteral("30101810700000000679"));
        // Still the number from init(): the account belongs to the counterparty, not to the bank,
        // and must survive the choice of a bank.
        QCOMPARE(r->fieldByName("RS").asString(), QStringLiteral("40702810000000000001"));
        QCOMPARE(r->fieldByName("FAX").asString(), QStringLiteral("89001234567"));
        QCOMPARE(r->fieldByName("EMAIL").asString(), QStringLiteral("petr@romashka.ru"));
        QCOMPARE(r->fieldByName("KONT_LISO_COMPANI").asString(), QStringLiteral("Иванов Пётр"));
        QVERIFY(row->cxButtonSave->isEnabled());
        // Both columns were null in init(). An empty result after four picks proves that the
        // window has written nothing yet.
        QVERIFY(text("SELECT coalesce(BANK_NAME, '') || coalesce(FAX, '') FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 1").isEmpty());
        QCOMPARE(text(channels), channelsBefore);
        grab(row, "requisites_row_legal_picked");

        // a picker that cannot be opened says so and leaves the window open
        RemoveWindowHook("Tfrm_SelectEmail");
        // No action is queued with onModal here, because without the hook no modal window appears
        // that it could act on.
        row->PickInto("EMAIL");
        // The hook is restored before the checks. A failing check leaves the function at once, and
        // later tests would then run without the e-mail picker.
        counterparties::InstallChannelPickers();
        QCOMPARE(script.texts(TMessageScript::Plain).size(), 1);
        QVERIFY(script.texts(TMessageScript::Plain).first().startsWith(QStringLiteral("Ошибка вызова окна ")));
        QVERIFY(row->isVisible());
    }

    // Closing: yes saves and re-reads the caller's list on the row; no writes nothing and
    // leaves the caller's list alone.
    void closing_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void closing()
    {
        QFETCH(bool, answer);
        ado::Query caller(DataModule1->ADOConnection1);
        caller.setSql("SELECT * FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = 1 ORDER BY ID_REQUIS");
        caller.open();
        // First make sure that row 3 can be found, then move away from it. If the query stands on
        // row 3 at the end, the row window must have put it there.
        QVERIFY(caller.locate("ID_REQUIS", 3));
        caller.first();
        int opened = 0;
        // Set after the query's own open(), so the counter sees only the openings caused by the
        // row window.
        caller.AfterOpen = [&opened](ado::DataSet&) { ++opened; };
        {
            auto w = rowWindow("Tfrm_AboutRequisCompanyYur", 3, &caller);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            row->ADOQuery_SELECT->edit();
            // The apostrophe, the quotes and the percent sign would damage a statement put
            // together from text, so the value has to arrive in the table unchanged.
            row->ADOQuery_SELECT->fieldByName("GL_BUH").setValue("Сидорова О'Нил «%»");
            script.answers = {answer};
            row->close();
            QVERIFY(!row->isVisible());
        }
        QCOMPARE(script.texts(TMessageScript::Question), QStringList{QStringLiteral("Сохранить изменения ?")});
        QCOMPARE(text("SELECT coalesce(GL_BUH, '') FROM LIST_REQUIS_COMPANY WHERE ID_REQUIS = 3"),
                 answer ? QStringLiteral("Сидорова О'Нил «%»") : QString());
        // Yes re-reads the caller once and moves it from row 1 to row 3. No leaves it unopened and
        // still on row 1.
        QCOMPARE(opened, answer ? 1 : 0);
        QCOMPARE(caller.fieldByName("ID_REQUIS").asInteger(), answer ? 3 : 1);
    }

    // Bad input: a date that is none, a text longer than its column (typed or copied): the
    // line is named, the row stays in edit, nothing is written; a valid typed date is stored.
    void badInput_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such date") << "Tfrm_AboutRequisCompanyFiz" << "PASPORT_VIDAN_DATA" << "31.02.2020"
                                      << "Строка «Дата выдачи»: «31.02.2020» не является датой.";
        QTest::newRow("birth date of letters") << "Tfrm_AboutRequisCompanyFiz" << "DATE_HAPY" << "вчера"
                                               << "Строка «Дата рождения»: «вчера» не является датой.";
        // Eleven characters, one more than the column takes.
        QTest::newRow("ending too long") << "Tfrm_AboutRequisCompanyYur" << "DEYSTV_CLIENT" << "ийийийийийи"
                                         << "Строка «Окончания действующ[ий][ая]»: значение длиннее 10 знаков.";
        // "copy" is not input but a sign for the test body to use the copy button's path, which
        // must apply the same length limit as typing.
        QTest::newRow("copied address too long") << "Tfrm_AboutRequisCompanyYur" << "POCHT_ADR" << "copy"
                                                 << "Строка «Адрес почтовый»: значение длиннее 100 знаков.";
        // An empty message stands for a save that has to succeed.
        QTest::newRow("valid birth date") << "Tfrm_AboutRequisCompanyFiz" << "DATE_HAPY" << "05.03.1980" << "";
    }
    void badInput()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // 101 characters against the 100 that the postal address takes. init() does not refill
        // COMPANY, so the address is put back near the end of this test.
        exec("UPDATE COMPANY SET ADRES = repeat('д', 101) WHERE ID_COMPANY = 1");
        const bool legal = window.endsWith("Yur");
        const QString storedSql = QStringLiteral("SELECT coalesce(%1::text, '') FROM %2 WHERE %3 = 1")
                                      .arg(field, legal ? "LIST_REQUIS_COMPANY" : "LIST_REQUIS_FIZ",
                                           legal ? "ID_REQUIS" : "ID_LIST_REQUIS_FIZ");
        const QString before = text(storedSql);
        {
            auto w = rowWindow(window, 1);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            if (value == "copy") {
                row->CopyInto(field);
            } else {
                row->ADOQuery_SELECT->edit();
                row->ADOQuery_SELECT->fieldByName(field).setValue(value);
            }
            const bool saved = row->SaveClick();
            // SaveClick() reports whether the row was stored, and it has to agree with the case:
            // true only where no message is expected.
            QCOMPARE(saved, message.isEmpty());
            if (!message.isEmpty()) {
                QCOMPARE(script.texts(TMessageScript::Info), QStringList{message});
                QVERIFY(row->cxButtonSave->isEnabled());
                // The rejected text stays in the open edit, so the user can correct it. Closing
                // would then ask whether to save, hence the prepared no, which discards it.
                QCOMPARE(row->ADOQuery_SELECT->state(), ado::DataSetState::Edit);
                script.answers = {false};
                row->close();
            }
        }
        exec("UPDATE COMPANY SET ADRES = 'Тверь, ул. Новая, 1' WHERE ID_COMPANY = 1");
        // "05.03.1980" has to be read with the day first. Swapped, it would be stored as the third
        // of May.
        if (message.isEmpty())
            QCOMPARE(text(storedSql), QStringLiteral("1980-03-05 00:00:00"));
        else
            QCOMPARE(text(storedSql), before);
    }

    // The lines in order with their categories; the private name cannot be edited; custom
    // lines of modules 17 and 18 (one per editor kind) under "Дополнительно"; the export
    // read back; a failing build says why and the window works on without them.
    void linesCustomAndExport()
    {
        exec("ALTER TABLE LIST_REQUIS_COMPANY ADD COLUMN ADD_NOTE citext, ADD COLUMN ADD_CHECKED citext, "
             "ADD COLUMN ADD_WHEN timestamp; ALTER TABLE LIST_REQUIS_FIZ ADD COLUMN ADD_SITE citext");
        // Module 17 belongs to the legal requisites and module 18 to the private ones. The flags
        // decide the editor: LOGIC_FIELD gives the check box, HYPERLINK_FIELD the link, and the
        // datetime with FULL_DATE_FIELD an editor with date and time.
        exec("INSERT INTO SETTING_ADD_FIELDS_MODULE (ID_MODULE, ADD_FIELD_NAME, ADD_FIELD_TYPE, ADD_FIELD_CAPTION, "
             "ENABLED_FILED, LOGIC_FIELD, HYPERLINK_FIELD, FULL_DATE_FIELD) VALUES "
             "(17, 'ADD_NOTE', 'varchar', 'Заметка', 'True', 0, 0, 0), (17, 'ADD_CHECKED', 'varchar', 'Проверено', 'True', 1, 0, 0), "
             "(17, 'ADD_WHEN', 'datetime', 'Когда', 'True', 0, 0, 1), (18, 'ADD_SITE', 'varchar', 'Сайт', 'True', 0, 1, 0)");
        exec("UPDATE LIST_REQUIS_COMPANY SET ADD_NOTE = 'своя заметка' WHERE ID_REQUIS = 1");
        // Clearing the flag makes the next row window build the custom lines from the settings
        // just inserted. One build serves both modules, so it is not cleared again before the
        // private window below.
        DataModule1->CustomFieldsBuilt = false;
        // The directory and the workbook in it vanish with this object, so it has to outlive the
        // reader further down.
        QTemporaryDir dir;
        const QString file = dir.filePath("RequesCompany.xlsx");
        {
            auto w = rowWindow("Tfrm_AboutRequisCompanyYur", 1);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            QCOMPARE(row->windowTitle(), QStringLiteral("Реквизиты"));
            QStringList top;
            // Only the top level is listed, and a "#" marks a category. The lines inside a
            // category are checked through childRows() instead.
            for (grid::VerticalGridRow* r : row->cxDBVerticalGrid1->topLevelRows())
                top << (r->kind() == grid::VerticalGridRow::Category ? "#" + r->caption() : r->caption());
            QCOMPARE(top.join('|'), QStringLiteral("Полное наименование|Краткое наименование|Адрес фактический|"
                                                   "Адрес юридический|Адрес почтовый|ИНН|КПП|#Банковские реквизиты|"
                                                   "#Руководитель|Главный бухгалтер|#Контакты|ОКПО|ОГРН|"
                                                   "Дата и кем выдан ОГРН|ОКОНХ|ОКАТО|ОКТОМО|ОКОГУ|ОКФС|ОКПФ|ОКВЭД|"
                                                   "Примечание|#Дополнительно"));
            grid::VerticalGridRow* extra = row->cxDBVerticalGrid1->topLevelRows().last();
            // Three children, in the order of the settings: the note, the check box at index 1 and
            // the date with time at index 2.
            QCOMPARE(extra->childRows().size(), 3);
            QCOMPARE(extra->childRows().at(1)->editor().kind, grid::EditorKind::CheckBox);
            QCOMPARE(extra->childRows().at(2)->editor().kind, grid::EditorKind::DateTime);
            for (grid::VerticalGridRow* r : row->cxDBVerticalGrid1->rows())
                if (r->kind() == grid::VerticalGridRow::Editor)
                    QVERIFY2(r->headerAlignment() & Qt::AlignRight, qPrintable(r->caption()));
            QCOMPARE(row->cxDBVerticalGrid1->rowByFieldName("REQUIS_PRIM")->editor().kind, grid::EditorKind::Memo);
            row->resize(640, 900);
            grab(row, "requisites_row_legal");
            row->cxDBVerticalGrid1->treeWidget()->scrollToBottom();
            grab(row, "requisites_row_legal_custom");
            // The path must be set before the export, which receives it from ChooseExportFile()
            // and writes there.
            mw->Answer = file;
            row->ExportClick();
            QCOMPARE(mw->Offered, QStringLiteral("RequesCompany.xlsx"));
            QVERIFY2(script.texts(TMessageScript::Info).isEmpty(), qPrintable(script.texts().join('|')));
        }
        xlsx::WorkbookReader reader(file);
        const xlsx::SheetData sheet = reader.readSheet(0);
        QStringList captions;
        // Row 0 of the sheet is the heading, so the caption at index i of this list stands in
        // sheet row i + 1. The lookup of "ИНН" below adds one for that reason.
        for (int r = 1; r < sheet.rowCount(); ++r)
            captions << sheet.value(r, 0).toString();
        QCOMPARE(captions.first(), QStringLiteral("Полное наименование"));
        QCOMPARE(captions.mid(captions.size() - 4).join('|'), QStringLiteral("Дополнительно|Заметка|Проверено|Когда"));
        // A category takes a row of its own, directly followed by its first line. If both captions
        // were missing, the comparison would be 0 against -1 and fail as well.
        QCOMPARE(captions.indexOf("Банковские реквизиты") + 1, captions.indexOf("Наименование банка"));
        // The sheet ends with the category and its three lines, so the note is the third row from
        // the bottom.
        QCOMPARE(sheet.value(sheet.rowCount() - 3, 1).toString(), QStringLiteral("своя заметка"));
        QCOMPARE(sheet.value(captions.indexOf("ИНН") + 1, 1).toString(), QStringLiteral("7701"));

        {
            auto w = rowWindow("Tfrm_AboutRequisCompanyFiz", 1);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            QVERIFY(row->cxDBVerticalGrid1->rowByFieldName("FIO_REQUIS_FIZ")->readOnly());
            QCOMPARE(row->cxDBVerticalGrid1->rowByFieldName("PASPORT_VIDAN_DATA")->editor().kind, grid::EditorKind::Date);
            QCOMPARE(row->cxDBVerticalGrid1->rowByFieldName("KONT_TEL")->editor().buttons.value(0).caption,
                     QStringLiteral("::Выбрать"));
            grid::VerticalGridRow* extra = row->cxDBVerticalGrid1->topLevelRows().last();
            QCOMPARE(extra->caption(), QStringLiteral("Дополнительно"));
            QCOMPARE(extra->childRows().size(), 1);
            QCOMPARE(extra->childRows().first()->editor().kind, grid::EditorKind::HyperLink);
            row->resize(640, 900);
            row->cxDBVerticalGrid1->treeWidget()->scrollToBottom();
            grab(row, "requisites_row_private_custom");
        }

        // a failing build
        exec("ALTER TABLE SETTING_ADD_FIELDS_MODULE RENAME COLUMN ADD_FIELD_CAPTION TO CAPTION_GONE");
        // The column the build reads has just been renamed, and the cleared flag forces a new
        // build that runs into the missing name.
        DataModule1->CustomFieldsBuilt = false;
        {
            auto w = rowWindow("Tfrm_AboutRequisCompanyFiz", 2);
            auto* row = static_cast<TRequisitesRowWindow*>(w->Window());
            // One message and no more: it names the module concerned and passes on the database's
            // reason.
            QCOMPARE(script.texts(TMessageScript::Info).size(), 1);
            const QString said = script.texts(TMessageScript::Info).first();
            QVERIFY2(said.startsWith(QStringLiteral("Системе не удалось зарегистрировать дополнительные поля данных в модуле "
                                                    "[Список реквизитов физ. лиц] ")),
                     qPrintable(said));
            // PostgreSQL folds unquoted names to lower case in its messages, so the column name is
            // looked for without regard to case.
            QVERIFY2(said.contains("ADD_FIELD_CAPTION", Qt::CaseInsensitive), qPrintable(said));
            QVERIFY(row->isVisible());
            // The row itself is loaded and shown, so a broken custom field setting does not keep
            // the user from the standard lines.
            QCOMPARE(row->ADOQuery_SELECT->fieldByName("FIO_REQUIS_FIZ").asString(), QStringLiteral("Сидоров С.С."));
        }
        // init() restores rows but not table structure, so the renamed column, the settings and
        // the added columns have to be undone here. The rename comes first and brings the settings
        // table back to its usual form.
        exec("ALTER TABLE SETTING_ADD_FIELDS_MODULE RENAME COLUMN CAPTION_GONE TO ADD_FIELD_CAPTION; "
             "DELETE FROM SETTING_ADD_FIELDS_MODULE; ALTER TABLE LIST_REQUIS_COMPANY DROP COLUMN ADD_NOTE, "
             "DROP COLUMN ADD_CHECKED, DROP COLUMN ADD_WHEN; ALTER TABLE LIST_REQUIS_FIZ DROP COLUMN ADD_SITE");
    }
};

// Generates main() with a QApplication, which the windows need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRequisites)
#include "tst_requisites.moc"
